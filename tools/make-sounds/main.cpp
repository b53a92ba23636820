// Synthesises the interface sounds into a folder as "<name>.wav": 16-bit PCM,
// mono, 44,100 Hz, only the "fmt " and "data" chunks. Every sound is made
// from fixed seeds, so each run writes the same bytes.
//
//     make-sounds OUT-DIR
//
// One-shots fade in and out over 5 ms and peak at -6 dBFS (the well tick a
// little lower); loops are whole cycles, their end cross-faded into their
// start so they repeat without a click, and peak at -16 dBFS. All are soft:
// they play often.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sample i is heard at time i / kRate, here and in the wav header.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Samples = std::vector<double>;

// Rounds to the nearest sample: 0.6 s gives 26460.
int samplesFor(double seconds) { return int(std::lround(seconds * kRate)); }

// A small deterministic noise source (xorshift32), in [-1, 1).
class Noise
{
public:
    // A zero state would stay zero forever under xorshift, so seed 0 runs as 1.
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 1u) {}
    double next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return double(m_state) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t m_state;
};

// A resonant band-pass (RBJ biquad, constant peak gain) whose centre may move.
class BandPass
{
public:
    double process(double x, double centre, double q)
    {
        // Coefficients are worked out anew each sample because the centre may move; the clamp
        // holds it between 20 Hz and 19845 Hz, below the Nyquist frequency.
        const double w = 2.0 * kPi * std::clamp(centre, 20.0, kRate * 0.45) / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0;
        const double a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
        // In this form b1 is zero, so x1 only waits one sample to become x2.
        const double y = b0 * x + b2 * m_x2 - a1 * m_y1 - a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

class LowPass
{
public:
    double process(double x, double cutoff)
    {
        // One-pole smoothing: at 700 Hz a is about 0.095, so each output moves about a tenth of
        // the way towards the input.
        const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
        m_y += a * (x - m_y);
        return m_y;
    }

private:
    double m_y = 0;
};

double decay(double t, double tau) { return t < 0 ? 0.0 : std::exp(-t / tau); }

// A struck resonance: a sine of the frequency dying away from time start.
double ping(double t, double start, double frequency, double tau)
{
    const double u = t - start;
    // Silent before start, so a ping can be placed anywhere inside a longer voice.
    return u < 0 ? 0.0 : std::sin(2.0 * kPi * frequency * u) * decay(u, tau);
}

// A short noise burst starting at time start.
double click(Noise& noise, double t, double start, double tau)
{
    const double u = t - start;
    // The noise source is advanced only from start onwards, so a burst placed later leaves the
    // values drawn before it unchanged.
    return u < 0 ? 0.0 : noise.next() * decay(u, tau);
}

Samples make(double seconds, const std::function<double(double)>& voice)
{
    // The voice is called once per sample in time order, which the filters, glides and running
    // values captured by each voice depend on.
    Samples out(std::size_t(samplesFor(seconds)));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = voice(double(i) / kRate);
    return out;
}

// A frequency glide: the phase of a sine whose frequency moves over time.
class Glide
{
public:
    double next(double frequency)
    {
        // Adding phase per sample instead of computing frequency × t keeps the wave continuous
        // while the frequency moves; one subtraction suffices while the frequency stays below
        // kRate.
        m_phase += 2.0 * kPi * frequency / kRate;
        if (m_phase > 2.0 * kPi)
            m_phase -= 2.0 * kPi;
        return m_phase;
    }

private:
    double m_phase = 0;
};

// --- Finishing -----------------------------------------------------------

void fadeEnds(Samples& s, double seconds)
{
    // Capped at half the length so the two ramps never overlap; the first and the last sample both
    // become zero.
    const std::size_t n = std::min(s.size() / 2, std::size_t(samplesFor(seconds)));
    for (std::size_t i = 0; i < n; ++i) {
        const double g = double(i) / double(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

void normalise(Samples& s, double peakDb)
{
    double peak = 0;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    if (peak <= 0)
        return;
    // Afterwards the largest magnitude equals the target: -6 dB is about 0.501, -16 dB about
    // 0.158. An all-zero buffer is left as it is.
    const double gain = std::pow(10.0, peakDb / 20.0) / peak;
    for (double& v : s)
        v *= gain;
}

// A loop made of length + overlap samples: the overlap after the end is
// faded into the start, so the last sample leads into the first as the
// material itself did.
Samples closeLoop(const Samples& material, std::size_t length)
{
    // The material must hold at least length samples. For the 0.6 s loops below, 26460 samples are
    // kept and 4410 overlap.
    const std::size_t overlap = material.size() - length;
    Samples out(material.begin(), material.begin() + std::ptrdiff_t(length));
    for (std::size_t i = 0; i < overlap; ++i) {
        const double g = double(i) / double(overlap);
        // At i = 0 the output takes material[length], the sample that followed the last one kept,
        // and by i = overlap it is back to the material itself.
        out[i] = material[i] * g + material[length + i] * (1.0 - g);
    }
    return out;
}

// --- The sounds ----------------------------------------------------------

Samples well()
{
    Noise noise(11);
    LowPass lp;
    return make(0.045, [&](double t) {
        // Two decaying partials an octave apart and a short low-passed click; its catalogue target
        // is -8 dB.
        return 0.6 * ping(t, 0, 1900, 0.006) + 0.4 * ping(t, 0, 950, 0.009) + 0.3 * lp.process(click(noise, t, 0, 0.002), 3000);
    });
}

Samples paperSlide()
{
    Noise noise(21);
    BandPass bp;
    LowPass lp;
    const double length = 0.6;
    return closeLoop(make(length + 0.1, [&](double t) {
                         // The loudness sways twice and the band centre once per loop, whole
                         // cycles both, so they match across the seam.
                         const double sway = 0.65 + 0.35 * std::sin(2.0 * kPi * t * 2.0 / length);
                         return sway * (0.7 * bp.process(noise.next(), 2600 + 600 * std::sin(2.0 * kPi * t / length), 0.9)
                                        + 0.3 * lp.process(noise.next(), 700));
                     }),
                     std::size_t(samplesFor(length)));
}

Samples rubberStretch()
{
    Glide glide;
    Noise noise(31);
    BandPass bp;
    const double length = 0.6;
    return closeLoop(make(length + 0.1, [&](double t) {
                         // The pitch moves between 124 and 216 Hz, and the band-passed noise
                         // follows its second harmonic.
                         const double f = 170 + 40 * std::sin(2.0 * kPi * t / length) + 6 * std::sin(2.0 * kPi * 9 * t);
                         const double p = glide.next(f);
                         return 0.6 * std::sin(p) + 0.25 * std::sin(2 * p) + 0.12 * std::sin(3 * p)
                                + 0.15 * bp.process(noise.next(), 2 * f, 4);
                     }),
                     std::size_t(samplesFor(length)));
}

Samples ratchetPurr()
{
    Noise noise(41);
    BandPass bp;
    const double length = 0.6;
    const double period = length / 18.0;  // eighteen clicks a cycle: a purr
    return closeLoop(make(length + 0.1, [&](double t) {
                         // fmod restarts the burst and the 420 Hz ping every period of about 33
                         // ms, thirty clicks a second.
                         const double u = std::fmod(t, period);
                         const double burst = noise.next() * decay(u, 0.0035);
                         return bp.process(burst, 1800, 2.5) + 0.5 * ping(u, 0, 420, 0.006);
                     }),
                     std::size_t(samplesFor(length)));
}

Samples frameKnock()
{
    Noise noise(51);
    LowPass lp;
    return make(0.22, [&](double t) {
        double s = 0;
        // Two knocks 85 ms apart, each of three partials and a low-passed click.
        for (double start : {0.0, 0.085})
            s += 0.8 * ping(t, start, 240, 0.035) + 0.45 * ping(t, start, 590, 0.02) + 0.2 * ping(t, start, 1230, 0.01)
                 + 0.4 * lp.process(click(noise, t, start, 0.003), 2500);
        return s;
    });
}

Samples penScribble()
{
    Noise noise(61);
    BandPass bp;
    Noise wobble(62);
    double stroke = 0;
    return make(0.32, [&](double t) {
        // strokes of uneven speed: the pen presses and lifts about a dozen times a second
        const double phase = std::sin(2.0 * kPi * 11.0 * t + 0.8 * std::sin(2.0 * kPi * 3.0 * t));
        // Follows the positive half of phase, moving 1 % of the way each sample, so pressure rises
        // and falls over about a hundred samples instead of switching.
        stroke += 0.01 * (std::max(0.0, phase) - stroke);
        return stroke * bp.process(noise.next(), 4200 + 900 * wobble.next(), 1.4);
    });
}

Samples balloonSqueak()
{
    Glide glide;
    const double length = 0.4;
    return make(length, [&](double t) {
        // An exponential rise from 320 to 900 Hz: at 0.2 s the pitch is 320 × √(900/320), about
        // 537 Hz, with a 2 % wobble at 23 Hz on top.
        const double f = 320 * std::pow(900.0 / 320.0, t / length) * (1 + 0.02 * std::sin(2.0 * kPi * 23 * t));
        const double p = glide.next(f);
        // A 40 ms rise, a linear fall to half by the end, and a 60 ms release that reaches zero at
        // t = length.
        const double env = std::min(1.0, t / 0.04) * (1.0 - 0.5 * t / length) * std::min(1.0, (length - t) / 0.06);
        return env * (0.7 * std::sin(p) + 0.2 * std::sin(2 * p) + 0.1 * std::sin(3 * p));
    });
}

Samples boing()
{
    Glide glide;
    return make(0.48, [&](double t) {
        // About 160 Hz, wobbling up to ±45 % at 13 Hz as the wobble dies away, while the base
        // climbs 25 % a second, to 1.12 times by 0.48 s.
        const double f = 160 * (1.0 + 0.45 * decay(t, 0.12) * std::sin(2.0 * kPi * 13 * t)) * (1.0 + 0.25 * t);
        const double p = glide.next(f);
        return decay(t, 0.16) * (0.75 * std::sin(p) + 0.25 * std::sin(2 * p));
    });
}

Samples pageSwish()
{
    Noise noise(91);
    BandPass bp;
    const double length = 0.42;
    return make(length, [&](double t) {
        const double x = t / length;
        // The power brings the peak forward: the sine tops out where x^0.7 = 0.5, at x ≈ 0.37,
        // about 0.16 s in, while the band centre sweeps from 900 to 4700 Hz.
        const double env = std::sin(kPi * std::pow(x, 0.7));
        return env * env * bp.process(noise.next(), 900 + 3800 * x, 0.8);
    });
}

Samples shutter()
{
    Noise noise(101);
    BandPass bp;
    return make(0.2, [&](double t) {
        double s = 0;
        // Two clicks 75 ms apart through one band-pass at 3200 Hz, each with a 1650 Hz ring.
        for (double start : {0.0, 0.075})
            s += bp.process(click(noise, t, start, 0.004), 3200, 1.2) + 0.35 * ping(t, start, 1650, 0.012);
        return s;
    });
}

Samples snap(bool rising)
{
    Glide glide;
    Noise noise(rising ? 111 : 112);
    const double length = 0.14;
    return make(length, [&](double t) {
        const double x = t / length;
        // Rising glides from 600 to 1440 Hz (600 × 2.4) and falling the reverse; the click lands
        // 30 ms before the end when rising and at the start when falling.
        const double f = rising ? 600 * std::pow(2.4, x) : 1440 * std::pow(1.0 / 2.4, x);
        const double p = glide.next(f);
        const double clickAt = rising ? length - 0.03 : 0.0;
        return 0.7 * std::sin(p) * decay(t, 0.07) * std::min(1.0, t / 0.01) + 0.5 * click(noise, t, clickAt, 0.003);
    });
}

Samples latch()
{
    Noise noise(121);
    BandPass bp;
    return make(0.18, [&](double t) {
        // Two clicks 60 ms apart share one band-pass, with rings at 1480 and 2290 Hz from the
        // second; Unlock plays these samples reversed.
        return bp.process(click(noise, t, 0.0, 0.003) + click(noise, t, 0.06, 0.004), 2600, 1.5)
               + 0.35 * ping(t, 0.06, 1480, 0.03) + 0.2 * ping(t, 0.06, 2290, 0.02) + 0.25 * ping(t, 0.0, 700, 0.01);
    });
}

Samples magneticSnap()
{
    Noise noise(131);
    LowPass lp;
    return make(0.11, [&](double t) {
        // A 130 Hz thump under a 4 ms tick at 2100 Hz and a low-passed click.
        return 0.8 * ping(t, 0.0, 130, 0.03) + 0.4 * ping(t, 0.0, 2100, 0.004) + 0.3 * lp.process(click(noise, t, 0, 0.002), 4000);
    });
}

Samples crumple()
{
    Noise noise(141);
    Noise chance(142);
    BandPass bp;
    double burst = 0;
    const double length = 0.36;
    return make(length, [&](double t) {
        // sparse crackles, denser in the middle of the crumple
        const double density = 0.004 * std::sin(kPi * t / length);
        // chance is mapped to [0, 1), so a crackle starts with probability density each sample: at
        // most 0.004, about 176 a second in the middle.
        if (chance.next() * 0.5 + 0.5 < density)
            burst = 0.5 + 0.5 * std::abs(chance.next());
        // Each crackle shrinks 0.7 % a sample, a time constant of about 142 samples, near 3 ms.
        burst *= 0.993;
        return burst * bp.process(noise.next(), 3000, 0.9);
    });
}

Samples drawer(bool opening)
{
    Noise noise(opening ? 151 : 152);
    BandPass bp;
    LowPass lp;
    const double length = 0.62;
    return make(length, [&](double t) {
        const double x = t / length;
        // The slide envelope rises and falls over the first 85 % and stays near zero after, where
        // the ping at 0.85 × length, about 0.53 s, begins.
        const double slide = std::sin(kPi * std::min(1.0, x / 0.85));
        // Opening sweeps the band centre up from 500 to 1700 Hz; closing sweeps it down.
        const double centre = opening ? 500 + 1200 * x : 1700 - 1200 * x;
        return 0.8 * slide * bp.process(noise.next(), centre, 2.0) + 0.25 * lp.process(noise.next(), 300) * slide
               + 0.6 * ping(t, 0.85 * length, opening ? 180 : 140, 0.03);
    });
}

Samples chime()
{
    return make(0.58, [&](double t) {
        double s = 0;
        // Two tones 140 ms apart, each with a 4 ms attack, a 0.16 s decay and a second harmonic at
        // a quarter level.
        for (auto [start, f] : {std::pair{0.0, 659.26}, std::pair{0.14, 987.77}}) {
            const double u = t - start;
            if (u >= 0)
                s += std::min(1.0, u / 0.004) * decay(u, 0.16) * (std::sin(2.0 * kPi * f * u) + 0.25 * std::sin(4.0 * kPi * f * u));
        }
        return s;
    });
}

// name is the file name without ".wav"; loop leaves out main's end fades; peakDb is normalise's
// target; make gives the raw samples.
struct Sound
{
    const char* name;
    bool loop;
    double peakDb;
    std::function<Samples()> make;
};

std::vector<Sound> catalogue()
{
    // Written in this order; each name becomes a file name as it stands, spaces included.
    return {
        {"Well", false, -8.0, well},
        {"r drag", true, -16.0, paperSlide},
        {"resizing", true, -16.0, rubberStretch},
        {"rotate", true, -16.0, ratchetPurr},
        {"r new frame", false, -6.0, frameKnock},
        {"r new text", false, -6.0, penScribble},
        {"Inflate", false, -6.0, balloonSqueak},
        {"r new effect", false, -6.0, boing},
        {"r new page", false, -6.0, pageSwish},
        {"r new photo", false, -6.0, shutter},
        {"r clipping", false, -6.0, [] { return snap(true); }},
        {"r unclipping", false, -6.0, [] { return snap(false); }},
        {"Lock", false, -6.0, latch},
        {"Unlock", false, -6.0, [] { Samples s = latch(); std::reverse(s.begin(), s.end()); return s; }},
        {"Align", false, -6.0, magneticSnap},
        {"Delete", false, -6.0, crumple},
        {"r tray open", false, -6.0, [] { return drawer(true); }},
        {"r tray close", false, -6.0, [] { return drawer(false); }},
        {"savedsound3", false, -6.0, chime},
    };
}

void put16(std::string& out, int value)
{
    // Low byte first; masking the int yields two's-complement bytes for negative samples.
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, int(value & 0xFFFF));
    put16(out, int(value >> 16));
}

std::string wav(const Samples& samples)
{
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    std::string out = "RIFF";
    // 36 counts "WAVE", the 24-byte fmt chunk and the 8-byte data header. 26460 samples give 52920
    // data bytes, a size field of 52956 and a 52964-byte file, the file size less eight as
    // WavFile::read checks; two bytes a sample keep the data even, so no pad byte follows.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);          // PCM
    put16(out, 1);          // mono
    put32(out, kRate);
    put32(out, kRate * 2);  // bytes a second
    put16(out, 2);          // bytes a frame
    put16(out, 16);         // bits a sample
    out += "data";
    put32(out, dataBytes);
    for (double v : samples)
        put16(out, int(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument; the folder is not created here.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sounds OUT-DIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const Sound& sound : catalogue()) {
        Samples samples = sound.make();
        // Loops skip the fade, which would put a dip at their seam; one-shots are faded before
        // normalising, so the peak is measured after fading.
        if (!sound.loop)
            fadeEnds(samples, 0.005);
        normalise(samples, sound.peakDb);
        const std::string path = folder + "/" + sound.name + ".wav";
        const std::string bytes = wav(samples);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // The first failure to open, write or close ends the run with status 1, leaving the files
        // already written.
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
            std::fprintf(stderr, "make-sounds: %s: cannot write\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
