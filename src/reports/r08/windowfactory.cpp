#include "U_RMapeamentoCamaraResfriamentoV6.h"

#include "library/windowfactories.h"

// The library's build drops its placeholder R08 window when a source of this layer
// names the factory; its pattern spells it with the class's own prefix, hence this line:
// newTF_TF_RMapeamentoCamaraResfriamentoV6(QWidget *owner)
QWidget *voran::library::newTF_RMapeamentoCamaraResfriamentoV6(QWidget *owner)
{
    return new voran::reports::r08::TF_RMapeamentoCamaraResfriamentoV6(owner);
}
