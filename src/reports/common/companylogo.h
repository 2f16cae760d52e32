#pragma once

namespace voran::db {
class Connection;
}
namespace voran::engine {
class Element;
}

namespace voran::reports {

// The working company's logo in a report's page header, read once per window: at the
// first run that prints it, the element is marked (its tag becomes 1) and given the
// picture of session::GetLogotipoEmpresa. Later runs of the same window keep what that
// read gave, even when the logo has changed since. A missing logo, one that is no BMP or
// a read that fails leaves the template's image and says nothing; it is not tried again.
// A hidden logo element is not read.
void readLogoOnce(engine::Element &logo, db::Connection &connection);

} // namespace voran::reports
