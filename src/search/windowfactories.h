#pragma once

class QWidget;

namespace voran::search {

// The two search dialogs the library creates at start-up on its session's connection.
QWidget *newTF_PesquisaGlobal7(QWidget *owner);
QWidget *newTF_PesquisaGlobal7Report(QWidget *owner);

// The report search dialog the library created at start-up (F_PesquisaGlobal7Report),
// which every filter field without a dialog of its own opens. The library hands over
// where to find it; null until then, and whenever no dialog exists.
using SharedDialogSource = QWidget *(*)();
void setSharedReportDialogSource(SharedDialogSource source);
QWidget *sharedReportDialog();

} // namespace voran::search
