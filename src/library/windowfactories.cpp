#include "windowfactories.h"

#include "lifecycle.h"

namespace voran::library {

void installWindowFactories()
{
    setWindowFactories({
        &newTF_PesquisaGlobal7,
        &newTF_PesquisaGlobal7Report,
        &newTF_RMapeamentoCamaraResfriamentoV6,
        &newTF_RMapaRegistroPHV6,
    });
}

} // namespace voran::library
