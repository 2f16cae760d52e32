#pragma once

#include "headlessreport.h"

// Each report's entry for the tools, in a file of its own beside this one.
namespace voran::tooling {

HeadlessReport r08HeadlessReport();
HeadlessReport r10HeadlessReport();

} // namespace voran::tooling
