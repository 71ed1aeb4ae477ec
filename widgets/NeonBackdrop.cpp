/*
 * Paints a backdrop of soft glows and bundles of waving lines, in a bright and a dim form.
 * neonBackdrop returns a painter that renders the picture through paintNeon into the caller's
 * image and then only copies that image until the size changes. paintNeon layers glows, a fade at
 * the bottom edge and then ribbons, whose points come from ribbonPoint. Only the bright form has a
 * base of its own; the dim one stays see-through.
 */
#include "widgets/NeonBackdrop.h"

#include "widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace qm
{
namespace
{
constexpr juce::uint32 kViolet = 0xffb45cff;
constexpr juce::uint32 kDeepViolet = 0xff7a3cff;
constexpr float pi = juce::MathConstants<float>::pi;

juce::Colour withAlphaFraction (juce::uint32 argb, float alpha)
{
    return colour (argb).withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

// Falls to 30% of alpha at half the radius and to nothing at the full radius. The centre may lie
// outside area; only the part within area is painted.
void glow (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> centre, float radius, juce::uint32 c, float alpha)
{
    juce::ColourGradient gradient (withAlphaFraction (c, alpha), centre, withAlphaFraction (c, 0.0f),
                                   centre.translated (radius, 0.0f), true);
    gradient.addColour (0.5, withAlphaFraction (c, 0.3f * alpha));
    g.setGradientFill (gradient);
    g.fillRect (area);
}

// Filled by position in paintNeon, so the order of the fields matters. lines must be at least 2,
// since ribbons divides by lines - 1.
struct Ribbons
{
    juce::Point<float> a, b;
    int lines;
    float amplitude, frequency, phase, spread, alpha;
};

// Line i's point at t: along the chord A→B, pushed sideways by a bulge that is widest in the
// middle, fans the lines apart and waves them.
juce::Point<float> ribbonPoint (const Ribbons& r, juce::Point<float> normal, float bi, float t)
{
    // Zero at both ends and 1 in the middle, so all lines meet at a and b. In float, sin (pi) can
    // come out just below zero, and a fractional power of that would be NaN.
    const float e = std::pow (std::max (std::sin (pi * t), 0.0f), 1.3f);
    const float offset = (bi - 0.5f) * r.spread * e * (0.35f * std::sin (5.0f * t + 2.0f * bi) + 1.0f)
                       + e * r.amplitude * std::sin (0.9f * bi + 2.0f * pi * r.frequency * t + r.phase);
    return r.a + (r.b - r.a) * t + normal * offset;
}

// With forward false the line is walked from t = 1 back to 0; with start false it carries on from
// the path's last point.
void addLine (juce::Path& path, const Ribbons& r, juce::Point<float> normal, float bi, int steps, bool forward, bool start)
{
    for (int s = 0; s <= steps; ++s)
    {
        const float t = (float) (forward ? s : steps - s) / (float) steps;
        const auto p = ribbonPoint (r, normal, bi, t);
        if (start && s == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
}

void ribbons (juce::Graphics& g, const Ribbons& r)
{
    const auto d = r.b - r.a;
    // The lower limit avoids a division by zero when a and b coincide.
    const float length = std::max (std::hypot (d.x, d.y), 1.0f);
    const juce::Point<float> normal (-d.y / length, d.x / length);
    const auto band = [&r] (int i) { return (float) i / (float) (r.lines - 1); };

    for (int i = 0; i + 1 < r.lines; i += 2)
    {
        juce::Path fill;
        addLine (fill, r, normal, band (i), 120, true, true);
        addLine (fill, r, normal, band (i + 1), 120, false, false);
        fill.closeSubPath();
        g.setGradientFill (juce::ColourGradient (withAlphaFraction (kCyan, 0.1f * r.alpha), r.a,
                                                 withAlphaFraction (kViolet, 0.16f * r.alpha), r.b, false));
        g.fillPath (fill);
    }

    const auto mid = colour (kViolet).interpolatedWith (colour (kCyan), 0.35f);
    for (int i = 0; i < r.lines; ++i)
    {
        juce::Path line;
        addLine (line, r, normal, band (i), 160, true, true);
        const bool bright = i == 0 || i == 3;
        const auto gradient = [&] (float scale)
        {
            juce::ColourGradient gr (withAlphaFraction (kCyan, (bright ? 0.9f : 0.45f) * r.alpha * scale), r.a,
                                     withAlphaFraction (kViolet, (bright ? 1.0f : 0.6f) * r.alpha * scale), r.b, false);
            gr.addColour (0.45, mid.withAlpha (juce::jlimit (0.0f, 1.0f, (bright ? 1.0f : 0.5f) * r.alpha * scale)));
            return gr;
        };
        if (bright)
        {
            // A wide stroke at 16% strength under the thin line gives it a halo.
            g.setGradientFill (gradient (0.16f));
            g.strokePath (line, juce::PathStrokeType (5.0f));
        }
        g.setGradientFill (gradient (1.0f));
        g.strokePath (line, juce::PathStrokeType (bright ? 1.3f : 0.7f));
    }
}

void paintNeon (juce::Graphics& g, juce::Rectangle<float> area, bool bright)
{
    const float s = bright ? 1.0f : 0.55f;
    const float x = area.getX();
    const float y = area.getY();
    const float right = area.getRight();
    const float bottom = area.getBottom();
    const float h = area.getHeight();

    if (bright)
    {
        g.setGradientFill (juce::ColourGradient (colour (0xff09111a), area.getTopLeft(), colour (0xff15122a), area.getBottomRight(), false));
        g.fillRect (area);
    }

    glow (g, area, { x - 40.0f, bottom - 125.0f }, 200.0f, kCyan, 0.18f * s);
    glow (g, area, { x + 30.0f, bottom - 35.0f }, 230.0f, kViolet, 0.32f * s);
    glow (g, area, { right - 90.0f, y - 40.0f }, 250.0f, kViolet, 0.24f * s);
    glow (g, area, { right - 300.0f, y - 60.0f }, 200.0f, kCyan, 0.08f * s);
    if (bright)
    {
        glow (g, area, { x + 260.0f, bottom + 120.0f }, 520.0f, kDeepViolet, 0.22f);
        glow (g, area, { right + 60.0f, y + h / 2.0f }, 420.0f, kViolet, 0.12f);
        glow (g, area, { x - 120.0f, y + h / 2.0f - 80.0f }, 420.0f, kCyan, 0.10f);
    }

    // Blends the last 44 px into kBg, fully reached 2 px above the bottom. The ribbons come later
    // and so are not faded.
    g.setGradientFill (juce::ColourGradient::vertical (colour (kBg, 0x00), bottom - 44.0f, colour (kBg), bottom - 2.0f));
    g.fillRect (juce::Rectangle<float> (x, bottom - 44.0f, area.getWidth(), 44.0f));

    if (bright)
        ribbons (g, { { x - 50.0f, bottom - 125.0f }, { x + 290.0f, bottom + 40.0f }, 7, 16.0f, 0.62f, 2.5f, 56.0f, 0.85f });
    else
        ribbons (g, { { x - 50.0f, bottom - 90.0f }, { x + 186.0f, bottom - 14.0f }, 6, 10.0f, 0.62f, 2.5f, 34.0f, 0.85f * s });
    ribbons (g, { { right - (bright ? 520.0f : 330.0f), y + 34.0f }, { right + 40.0f, y + 2.0f }, 6,
                  bright ? 16.0f : 11.0f, 1.0f, 0.3f, bright ? 26.0f : 16.0f, 0.8f * s });

    // Keeps the logo readable over the glows.
    if (! bright)
    {
        // Drawn last so that it dims the ribbons as well.
        const juce::Point<float> centre (x + 95.0f, y + h / 2.0f);
        juce::ColourGradient spot (colour (kBg, 0xeb), centre, colour (kBg, 0x00), centre.translated (135.0f, 0.0f), true);
        spot.addColour (0.62, colour (kBg, 0xcc));
        g.setGradientFill (spot);
        g.fillRect (area);
    }
}
} // namespace

// The painter holds a reference to cache, so the image must outlive it. Only the size is compared,
// not bright, so a bright and a dim backdrop each need their own image.
std::function<void (juce::Graphics&, juce::Rectangle<int>)> neonBackdrop (juce::Image& cache, bool bright)
{
    return [&cache, bright] (juce::Graphics& g, juce::Rectangle<int> area)
    {
        if (area.isEmpty())
            return;
        if (! cache.isValid() || cache.getWidth() != 2 * area.getWidth() || cache.getHeight() != 2 * area.getHeight())
        {
            // Twice the size keeps detail on high-density displays: 600 by 48 is rendered at 1200
            // by 96 and drawn at half scale. The image starts cleared, which the dim form needs as
            // it paints no base. Position is applied when drawing, so moving the area does not
            // render again.
            cache = juce::Image (juce::Image::ARGB, 2 * area.getWidth(), 2 * area.getHeight(), true);
            juce::Graphics cacheGraphics (cache);
            cacheGraphics.addTransform (juce::AffineTransform::scale (2.0f));
            paintNeon (cacheGraphics, area.withZeroOrigin().toFloat(), bright);
        }
        if (! g.getClipBounds().isEmpty())
            g.drawImageTransformed (cache, juce::AffineTransform::scale (0.5f).translated ((float) area.getX(), (float) area.getY()));
    };
}
} // namespace qm
