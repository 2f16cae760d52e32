#include "windowfactories.h"

#include "lifecycle.h"

#include "reports/r08/windowfactory.h"
#include "reports/r10/windowfactory.h"
#include "search/windowfactories.h"

namespace voran::app {

void installWindowFactories()
{
    // The order must follow the fields of WindowFactories; all four have the same type, so a swap
    // would still compile.
    setWindowFactories({
        &search::newTF_PesquisaGlobal7,
        &search::newTF_PesquisaGlobal7Report,
        &reports::r08::newTF_RMapeamentoCamaraResfriamentoV6,
        &reports::r10::newTF_RMapaRegistroPHV6,
    });
    // Passes the accessor, not a window, since the dialog is only created in startUp.
    search::setSharedReportDialogSource(&F_PesquisaGlobal7Report);
}

} // namespace voran::app
