/*
 * Callers get the window as a QWidget, without including its class.
 */
#include "windowfactory.h"

#include "U_RMapaRegistroPHV6.h"

QWidget *voran::reports::r10::newTF_RMapaRegistroPHV6(QWidget *owner) { return new TF_RMapaRegistroPHV6(owner); }
