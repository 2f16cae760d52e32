#include "selection.h"

#include "sqlresource.h"

#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"
#include "framework/uiseam.h"

#include <QAbstractButton>
#include <QStyle>
#include <QWidget>

namespace voran::reports {

QueryChain::QueryChain(db::Connection &connection, const QString &resourcePath)
    : query(connection)
    , data(&query)
{
    query.setSql(sqlLines(resourcePath));
}

FilterFields setUpSelection(QWidget &form, const SelectionWidgets &w, db::Connection &connection,
                            db::DataSet &lines, const search::FilterField::Config &destinos,
                            const search::FilterField::Config &lotes, const search::FilterField::Config &camaras,
                            std::function<void()> lineCloseUp)
{
    w.line->setListSource(&lines);
    w.line->setKeyField(QStringLiteral("ID_LINHA_PRODUCAO"));
    w.line->setListField(QStringLiteral("DESCRICAO"));
    QObject::connect(w.line, &framework::DBLookupComboBox::closeUp, &form,
                     [&form, closeUp = std::move(lineCloseUp)] { framework::runHandler(closeUp, &form); });

    const QIcon glyph = form.style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (QAbstractButton *b : {w.destinosButton, w.lotesButton, w.camarasButton})
        b->setIcon(glyph);

    search::FilterField::Context context;
    context.connection = &connection;
    framework::DateEdit *date = w.slaughterDate;
    context.slaughterDate = [date] { return date->date(); };
    context.company = [&lines] {
        return lines.isOpen() && !lines.isEmpty() ? lines.value(QStringLiteral("CODIGO_EMPRESA")) : db::Value();
    };
    FilterFields f;
    f.destinos = new search::FilterField(w.destinos, w.destinosButton, w.destinosLabel, destinos, context, &form);
    f.lotes = new search::FilterField(w.lotes, w.lotesButton, w.lotesLabel, lotes, context, &form);
    f.camaras = new search::FilterField(w.camaras, w.camarasButton, w.camarasLabel, camaras, context, &form);
    return f;
}

} // namespace voran::reports
