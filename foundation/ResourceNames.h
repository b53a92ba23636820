#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string_view>

// Names of things the program asks the resource root for. Each kind has its
// own type, made only by a literal suffix, so every name the program asks for
// is a literal in its source and the resource catalogue test can find them all:
//
//   u"SureDeletePage"_key    a key of the string table
//   u"icon.png"_pic          a file of "Images"
//   u"Well-Balloon-Speech-"_btn   a button: prefix + "Up.png" and prefix + "Down.png"
//   u"Inflate"_snd           a sound of "Sounds" (without ".wav")
//   u"Help/index.html"_loc   a file of the language folders (sub-folder allowed)
//
// The types are literal types, so constexpr tables can hold them.
namespace ResourceNames {

template <class Tag>
class Name
{
public:
    constexpr Name() = default;

    constexpr std::u16string_view view() const { return m_text; }
    constexpr bool isEmpty() const { return m_text.empty(); }
    QStringView toStringView() const { return QStringView(m_text.data(), qsizetype(m_text.size())); }
    // Refers to the literal's characters; no copy is made.
    QString toString() const { return QString::fromRawData(reinterpret_cast<const QChar*>(m_text.data()), qsizetype(m_text.size())); }

    friend constexpr bool operator==(Name a, Name b) { return a.m_text == b.m_text; }

protected:
    constexpr explicit Name(std::u16string_view text) : m_text(text) {}

private:
    std::u16string_view m_text;
};

struct KeyTag;
struct PictureTag;
struct ButtonTag;
struct SoundTag;
struct LocalizedTag;

} // namespace ResourceNames

class StringKey : public ResourceNames::Name<ResourceNames::KeyTag>
{
public:
    constexpr StringKey() = default;

private:
    using Name::Name;
    friend constexpr StringKey operator""_key(const char16_t*, std::size_t);
};

class PictureName : public ResourceNames::Name<ResourceNames::PictureTag>
{
public:
    constexpr PictureName() = default;

    // The file name: the literal, or a button's prefix with its state.
    QString fileName() const
    {
        QString name = toString();
        if (!m_suffix.empty())
            name.append(QStringView(m_suffix.data(), qsizetype(m_suffix.size())));
        return name;
    }
    constexpr std::u16string_view suffix() const { return m_suffix; }

    friend constexpr bool operator==(PictureName a, PictureName b) { return a.view() == b.view() && a.m_suffix == b.m_suffix; }

private:
    using Name::Name;
    constexpr PictureName(std::u16string_view prefix, std::u16string_view suffix) : Name(prefix), m_suffix(suffix) {}
    std::u16string_view m_suffix;
    friend class ButtonPrefix;
    friend constexpr PictureName operator""_pic(const char16_t*, std::size_t);
};

// A button drawn by two pictures: prefix + "Up.png" and prefix + "Down.png".
class ButtonPrefix : public ResourceNames::Name<ResourceNames::ButtonTag>
{
public:
    constexpr ButtonPrefix() = default;
    constexpr PictureName up() const { return PictureName(view(), u"Up.png"); }
    constexpr PictureName down() const { return PictureName(view(), u"Down.png"); }

private:
    using Name::Name;
    friend constexpr ButtonPrefix operator""_btn(const char16_t*, std::size_t);
};

class SoundName : public ResourceNames::Name<ResourceNames::SoundTag>
{
public:
    constexpr SoundName() = default;

private:
    using Name::Name;
    friend constexpr SoundName operator""_snd(const char16_t*, std::size_t);
};

class LocalizedName : public ResourceNames::Name<ResourceNames::LocalizedTag>
{
public:
    constexpr LocalizedName() = default;

private:
    using Name::Name;
    friend constexpr LocalizedName operator""_loc(const char16_t*, std::size_t);
};

constexpr StringKey operator""_key(const char16_t* text, std::size_t size) { return StringKey(std::u16string_view(text, size)); }
constexpr PictureName operator""_pic(const char16_t* text, std::size_t size) { return PictureName(std::u16string_view(text, size)); }
constexpr ButtonPrefix operator""_btn(const char16_t* text, std::size_t size) { return ButtonPrefix(std::u16string_view(text, size)); }
constexpr SoundName operator""_snd(const char16_t* text, std::size_t size) { return SoundName(std::u16string_view(text, size)); }
constexpr LocalizedName operator""_loc(const char16_t* text, std::size_t size) { return LocalizedName(std::u16string_view(text, size)); }
