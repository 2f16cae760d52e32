#pragma once

#include "document.h"

#include "platform/db/formatsettings.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace voran::engine {

class Report;
class LayoutEngine;

struct LayoutOptions
{
    QDateTime printDateTime;                // invalid: the moment layout starts
    std::optional<FormatSettings> settings; // unset: FormatSettings::library()
};

// One layout run of a report, driven page by page so that a viewer can show the
// first page while the rest is still being laid out:
//
//     LayoutSession session(report);
//     while (!session.atEnd())
//         session.nextPage();
//     auto document = session.document(); // complete: page count known
//
// The report's before-print handler runs at the first nextPage(); band handlers run
// as their bands print. An exception from a handler or a data set ends the run: it
// propagates out of nextPage(), and later calls throw LayoutError.
class LayoutSession
{
public:
    explicit LayoutSession(Report &report, LayoutOptions options = {});
    ~LayoutSession();
    LayoutSession(const LayoutSession &) = delete;
    LayoutSession &operator=(const LayoutSession &) = delete;

    bool atEnd() const;
    // Lays out the next page and returns it.
    const Page &nextPage();
    // Lays out every remaining page.
    std::shared_ptr<const Document> run();

    // The pages laid out so far; complete once atEnd().
    std::shared_ptr<const Document> document() const;

private:
    std::unique_ptr<LayoutEngine> m_engine;
};

// Lays out the whole report at once.
std::shared_ptr<const Document> layout(Report &report, LayoutOptions options = {});

} // namespace voran::engine
