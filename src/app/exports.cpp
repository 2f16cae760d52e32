// The five functions the host sees. Each one is a fence: whatever fails inside is shown
// and recorded by runExport, and the host only ever gets a normal return.
#include "voran_reports.h"

#include "exportguard.h"
#include "launcher.h"
#include "lifecycle.h"
#include "sessionexports.h"
#include "windowfactories.h"

namespace {

// Load and unload of the shared object: only non-visual work at load (no window can be
// created inside the loader); at unload, end the library if the host never called LibExit.
struct LoadUnload
{
    LoadUnload()
    {
        voran::library::bindExportsToThisThread();
        voran::library::runExport("load", [] {
            voran::library::installWindowFactories();
            voran::library::initialise();
        });
    }
    ~LoadUnload()
    {
        if (voran::library::isStarted())
            voran::library::runExport("unload", [] { voran::library::LibExit(); });
    }
};

const LoadUnload loadUnload;

} // namespace

extern "C" {

VORAN_EXPORT void VORAN_CALL DBSyncXE(uint32_t, uint32_t, const char *connectionText)
{
    voran::library::runExport("DBSyncXE", [connectionText] { voran::library::DBSyncXE(connectionText); });
}

VORAN_EXPORT void VORAN_CALL SetEmpresa(double codigoEmpresa)
{
    voran::library::runExport("SetEmpresa", [codigoEmpresa] { voran::library::SetEmpresa(codigoEmpresa); });
}

VORAN_EXPORT void VORAN_CALL Ex_F_RMapeamentoCamaraResfriamentoV6(uint32_t, uint32_t modal)
{
    voran::library::runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [modal] {
        voran::library::Ex_F_RMapeamentoCamaraResfriamentoV6(voran::library::modalFromFlag(modal));
    });
}

VORAN_EXPORT void VORAN_CALL Ex_F_RMapaRegistroPHV6(uint32_t, uint32_t modal)
{
    voran::library::runExport("Ex_F_RMapaRegistroPHV6",
                              [modal] { voran::library::Ex_F_RMapaRegistroPHV6(voran::library::modalFromFlag(modal)); });
}

VORAN_EXPORT void VORAN_CALL LibExit(void)
{
    voran::library::runExport("LibExit", [] { voran::library::LibExit(); });
}

} // extern "C"
