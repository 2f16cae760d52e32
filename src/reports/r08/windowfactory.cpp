#include "U_RMapeamentoCamaraResfriamentoV6.h"

#include "library/windowfactories.h"

QWidget *voran::library::newTF_RMapeamentoCamaraResfriamentoV6(QWidget *owner)
{
    return new voran::reports::r08::TF_RMapeamentoCamaraResfriamentoV6(owner);
}
