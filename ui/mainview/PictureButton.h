#pragma once

#include "ResourceNames.h"

#include <QAbstractButton>

// A button drawn by its picture: the page pane's buttons and the sidebar's
// tabs. A checked or pressed button shows its second picture when it has
// one; a text, when set, is written across the middle.
class PictureButton : public QAbstractButton
{
    Q_OBJECT

public:
    PictureButton(PictureName normal, PictureName down, QWidget* parent = nullptr);
    explicit PictureButton(PictureName picture, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PictureName m_normal;
    PictureName m_down;
};
