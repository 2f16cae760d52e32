#pragma once

#include "band.h"
#include "element.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace voran::engine {

struct Band::Private
{
    QString name;
    QString source;
    Kind kind = Kind::Detail;
    double height = 0;
    bool stretch = false;
    bool visible = true;
    bool newPage = false;
    int maxPerPage = 0; // 0: no limit
    bool alignBottom = false;
    Report *report = nullptr;
    Group *group = nullptr;
    std::vector<std::unique_ptr<Element>> elements; // top-level, template order
    std::vector<int> subReports;                    // indexes of sub-report elements, by design top
    std::function<void()> beforePrint;
};

} // namespace voran::engine
