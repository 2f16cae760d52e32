#include "U_RMapaRegistroPHV6.h"

#include "library/windowfactories.h"

QWidget *voran::library::newTF_RMapaRegistroPHV6(QWidget *owner)
{
    return new voran::reports::r10::TF_RMapaRegistroPHV6(owner);
}
