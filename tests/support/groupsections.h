#pragma once

#include "platform/engine/document.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace voran::test {

// A group of a laid-out report as printed: it opens at its outline entry (level 1, titled
// by the group's outline field; two groups may share a title) and runs to the next one.
struct GroupSection
{
    QString title;
    QList<int> pages;
};

// The groups in print order; `keepPage` (default: every page) says which of a group's
// pages belong to it, so a summary after the last group can be left out.
inline std::vector<GroupSection> groupSections(const engine::Document &doc,
                                               const std::function<bool(int page)> &keepPage = {})
{
    std::vector<GroupSection> out;
    std::vector<int> starts;
    for (const engine::OutlineEntry &e : doc.outline()) {
        if (e.level == 1) {
            out.push_back({e.title, {}});
            starts.push_back(e.page);
        }
    }
    int section = -1;
    for (int p = 0; p < doc.pageCount(); ++p) {
        while (size_t(section + 1) < starts.size() && starts[size_t(section + 1)] == p)
            ++section;
        if (section >= 0 && (!keepPage || keepPage(p)))
            out[size_t(section)].pages << p;
    }
    return out;
}

} // namespace voran::test
