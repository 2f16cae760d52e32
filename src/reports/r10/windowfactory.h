#pragma once

class QWidget;

namespace voran::reports::r10 {

// A new report window, a top-level child of owner: the library's report export and
// the headless runner create it through this.
QWidget *newTF_RMapaRegistroPHV6(QWidget *owner);

} // namespace voran::reports::r10
