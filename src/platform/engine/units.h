#pragma once

// The one converter between the engine's millimetres and the other units it meets:
// font points, device pixels at a resolution, and PDF points.
namespace voran::engine::units {

inline constexpr double mmPerInch = 25.4;
inline constexpr double ptPerInch = 72.0;
// Text is measured at this resolution whatever the output device, so that screen,
// printer and PDF place every glyph run at the same millimetre.
inline constexpr double referenceDpi = 1200.0;

constexpr double ptToMm(double pt) { return pt * mmPerInch / ptPerInch; }
constexpr double mmToPt(double mm) { return mm * ptPerInch / mmPerInch; }
constexpr double mmToPx(double mm, double dpi) { return mm * dpi / mmPerInch; }
constexpr double pxToMm(double px, double dpi) { return px * mmPerInch / dpi; }
constexpr double pxPerMm(double dpi) { return dpi / mmPerInch; }

} // namespace voran::engine::units
