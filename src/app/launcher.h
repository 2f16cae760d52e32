#pragma once

#include <QDateTime>

#include <cstdint>

class QWidget;

namespace voran::app {

// The tolerance of the clock check, inclusive: exactly 3 hours apart still agree.
inline constexpr qint64 kClockToleranceMs = 3LL * 60 * 60 * 1000;

// Server and local clock compared as wall-clock readings in whole milliseconds.
bool clocksAgree(const QDateTime &server, const QDateTime &local);

// Only the low byte of the host's flag counts: 0 = modeless.
inline bool modalFromFlag(std::uint32_t flag) { return (flag & 0xFFu) != 0; }

// Reads the server clock, then: modeless shows the window and returns; modal refuses a
// window whose server clock is more than 3 hours off (warning, window destroyed unseen)
// or runs it modally and destroys it after. A failing clock read destroys the window
// and passes the error on.
void ExecutaForm(QWidget *form, bool modal);

// The report exports: a new window of the report's class, then ExecutaForm.
void Ex_F_RMapeamentoCamaraResfriamentoV6(bool modal);
void Ex_F_RMapaRegistroPHV6(bool modal);

// The window each report export created last (null once destroyed).
QWidget *F_RMapeamentoCamaraResfriamentoV6();
QWidget *F_RMapaRegistroPHV6();

} // namespace voran::app
