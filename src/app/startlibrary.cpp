/*
 * Installs the window factories, then runs the window-free initialisation.
 */
#include "startlibrary.h"

#include "lifecycle.h"
#include "windowfactories.h"

namespace voran::app {

void startLibrary()
{
    installWindowFactories();
    initialise();
}

} // namespace voran::app
