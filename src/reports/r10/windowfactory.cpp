#include "U_RMapaRegistroPHV6.h"

#include "library/windowfactories.h"

// The library's build drops its placeholder R10 window when a source of this layer
// names the factory; its pattern spells it with the class's own prefix, hence this line:
// newTF_TF_RMapaRegistroPHV6(QWidget *owner)
QWidget *voran::library::newTF_RMapaRegistroPHV6(QWidget *owner)
{
    return new voran::reports::r10::TF_RMapaRegistroPHV6(owner);
}
