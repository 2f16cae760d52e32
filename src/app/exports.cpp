// The five functions the host sees. Each one is a fence: whatever fails inside is shown
// and recorded by runExport, and the host only ever gets a normal return.
#include "voran_reports.h"

#include "exportguard.h"
#include "launcher.h"
#include "lifecycle.h"
#include "sessionexports.h"
#include "startlibrary.h"

namespace {

// Load and unload of the shared object: only non-visual work at load (no window can be
// created inside the loader); at unload, end the library if the host never called LibExit.
struct LoadUnload
{
    LoadUnload()
    {
        voran::app::bindExportsToThisThread();
        voran::app::runExport("load", [] { voran::app::startLibrary(); });
    }
    ~LoadUnload()
    {
        if (voran::app::isStarted())
            voran::app::runExport("unload", [] { voran::app::LibExit(); });
    }
};

const LoadUnload loadUnload;

} // namespace

extern "C" {

VORAN_EXPORT void VORAN_CALL DBSyncXE(uint32_t, uint32_t, const char *connectionText)
{
    voran::app::runExport("DBSyncXE", [connectionText] { voran::app::DBSyncXE(connectionText); });
}

VORAN_EXPORT void VORAN_CALL SetEmpresa(double codigoEmpresa)
{
    voran::app::runExport("SetEmpresa", [codigoEmpresa] { voran::app::SetEmpresa(codigoEmpresa); });
}

VORAN_EXPORT void VORAN_CALL Ex_F_RMapeamentoCamaraResfriamentoV6(uint32_t, uint32_t modal)
{
    voran::app::runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [modal] {
        voran::app::Ex_F_RMapeamentoCamaraResfriamentoV6(voran::app::modalFromFlag(modal));
    });
}

VORAN_EXPORT void VORAN_CALL Ex_F_RMapaRegistroPHV6(uint32_t, uint32_t modal)
{
    voran::app::runExport("Ex_F_RMapaRegistroPHV6",
                          [modal] { voran::app::Ex_F_RMapaRegistroPHV6(voran::app::modalFromFlag(modal)); });
}

VORAN_EXPORT void VORAN_CALL LibExit(void)
{
    voran::app::runExport("LibExit", [] { voran::app::LibExit(); });
}

} // extern "C"
