/*
 * Creates the R08 window without a connection, so it uses the session's main one.
 */
#include "windowfactory.h"

#include "U_RMapeamentoCamaraResfriamentoV6.h"

QWidget *voran::reports::r08::newTF_RMapeamentoCamaraResfriamentoV6(QWidget *owner)
{
    return new TF_RMapeamentoCamaraResfriamentoV6(owner);
}
