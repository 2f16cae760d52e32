#include "startlibrary.h"

#include "lifecycle.h"
#include "windowfactories.h"

namespace voran::app {

void startLibrary()
{
    installWindowFactories();
    registerHeadlessReports();
    initialise();
}

} // namespace voran::app
