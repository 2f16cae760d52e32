/*
 * Drives a layout engine through one report: each step is forwarded to the engine, and a whole run
 * is the same stepping repeated until the engine reports its end.
 */
#include "layoutsession.h"

#include "layoutengine_p.h"

namespace voran::engine {

LayoutSession::LayoutSession(Report &report, LayoutOptions options)
    : m_engine(std::make_unique<LayoutEngine>(report, std::move(options)))
{
}

// Defaulted here because the unique_ptr needs the complete LayoutEngine to delete it.
LayoutSession::~LayoutSession() = default;

bool LayoutSession::atEnd() const { return m_engine->atEnd(); }

const Page &LayoutSession::nextPage() { return m_engine->nextPage(); }

std::shared_ptr<const Document> LayoutSession::run()
{
    while (!atEnd())
        nextPage();
    return document();
}

std::shared_ptr<const Document> LayoutSession::document() const { return m_engine->document(); }

std::shared_ptr<const Document> layout(Report &report, LayoutOptions options)
{
    LayoutSession session(report, std::move(options));
    return session.run();
}

} // namespace voran::engine
