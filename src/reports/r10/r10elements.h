#pragma once

// The names R10's template gives what the code and the tests reach: elements, bands,
// data pipelines, and the binds of its statements. The template keeps the suite's own
// names (ppDBText8 ...); these say what each one is. The suffix states the kind, which a
// test checks against the template.

#include <QLatin1StringView>

namespace voran::reports::r10 {

// Data pipelines, one per statement.
inline constexpr QLatin1StringView kChamberOpeningsPipeline{"ppBDEPipeline1"}; // Q_Relatorio
inline constexpr QLatin1StringView kHalvesPipeline{"ppBDEPipeline2"};          // Q_RelatorioItem
inline constexpr QLatin1StringView kTotalsPipeline{"ppBDEPipeline3"};          // Q_Total
inline constexpr QLatin1StringView kPhLegendPipeline{"ppBDEPipeline4"};        // Q_Legenda
inline constexpr QLatin1StringView kLotsPipeline{"ppBDEPipeline5"};            // Q_Lotes
inline constexpr QLatin1StringView kReasonsPipeline{"ppBDEPipeline6"};         // qLegendaAnomalias

// Bands with a before-print handler.
inline constexpr QLatin1StringView kPageHeaderBand{"ppHeaderBand1"};
inline constexpr QLatin1StringView kChamberHeaderBand{"ppGroupHeaderBand1"}; // once per chamber opening
inline constexpr QLatin1StringView kChamberBand{"ppDetailBand1"};            // the opening's sub-reports
inline constexpr QLatin1StringView kHalfBand{"ppDetailBand5"};               // one half carcass
inline constexpr QLatin1StringView kTotalsSummaryBand{"ppSummaryBand2"};     // the chamber's totals end
inline constexpr QLatin1StringView kReportSummaryBand{"ppSummaryBand1"};     // the reasons at the end

// Page header: the selection.
inline constexpr QLatin1StringView kLogoImage{"ppImage1"};
inline constexpr QLatin1StringView kSlaughterDateText{"ppDBText10"};
inline constexpr QLatin1StringView kDestinosFilterLabel{"ppLblProcedencia"};
inline constexpr QLatin1StringView kLotsFilterLabel{"ppLblLote"};
inline constexpr QLatin1StringView kChambersFilterLabel{"ppLblCamara"};
inline constexpr QLatin1StringView kSituacaoText{"ppDBText15"}; // SITUACAO_FILTRO
inline constexpr QLatin1StringView kSifText{"ppDBText21"};

// Page footer.
inline constexpr QLatin1StringView kUserText{"ppDBText12"};
inline constexpr QLatin1StringView kIssuedCaptionLabel{"ppLabel7"}; // "Emissão:"
inline constexpr QLatin1StringView kIssuedVariable{"ppSystemVariable1"};
inline constexpr QLatin1StringView kPageNumberVariable{"ppSystemVariable2"};

// Chamber header.
inline constexpr QLatin1StringView kChamberText{"ppDBText8"}; // DESCRICAO_CAMARA
inline constexpr QLatin1StringView kMaturationText{"ppDBText5"};
inline constexpr QLatin1StringView kChamberClosedText{"ppDBText2"};
inline constexpr QLatin1StringView kChamberOpenedText{"ppDBText3"};
inline constexpr QLatin1StringView kReadingStartText{"ppDBText19"};
inline constexpr QLatin1StringView kReadingEndText{"ppDBText20"};
inline constexpr QLatin1StringView kHoursText{"ppDBText7"};
inline constexpr QLatin1StringView kChamberHeadsText{"ppDBText17"};
inline constexpr QLatin1StringView kLotText{"ppDBText18"}; // lots sub-report

// The half carcasses, two columns.
inline constexpr QLatin1StringView kHalfLotText{"ppDBText27"};
inline constexpr QLatin1StringView kHalfSequenceText{"ppDBText9"};
inline constexpr QLatin1StringView kSideText{"ppDBText23"};        // BANDA
inline constexpr QLatin1StringView kHabilitacaoText{"ppDBText22"}; // PROCEDENCIA
inline constexpr QLatin1StringView kSisbovText{"ppDBText26"};      // NUMERO_DIA
inline constexpr QLatin1StringView kPhText{"ppDBText25"};
inline constexpr QLatin1StringView kHalfConformeParaText{"ppDBText24"}; // STATUS; white on red with anomalies
inline constexpr QLatin1StringView kHalfConformeParaShape{"ppShape18"}; // the cell behind it
inline constexpr QLatin1StringView kHalfAnomaliesText{"ppDBText11"};
inline constexpr QLatin1StringView kSisbovCellShape{"ppShapeItem5"};
inline constexpr QLatin1StringView kAnomaliesCellShape{"ppShapeItem8"};

// The chamber's totals by destination, and the pH legend.
inline constexpr QLatin1StringView kTotalsTitleLabel{"ppLabel1"};
inline constexpr QLatin1StringView kTotalDestinationText{"ppDBText1"}; // STATUS
inline constexpr QLatin1StringView kTotalQuantityText{"ppDBText4"};
inline constexpr QLatin1StringView kTotalsSumCalc{"ppDBCalc1"};
inline constexpr QLatin1StringView kPhLegendTitleText{"ppDBText16"}; // DESCRICAO_PH
inline constexpr QLatin1StringView kPhLegendText{"ppDBText13"};
inline constexpr QLatin1StringView kPhLegendValueText{"ppDBText14"};

// The reasons for declassification, at the report's end.
inline constexpr QLatin1StringView kReasonsSubReport{"ppSubReport5"};
inline constexpr QLatin1StringView kReasonsTitleLabel{"ppLabel33"};
inline constexpr QLatin1StringView kReasonShape{"ppShape33"};
inline constexpr QLatin1StringView kReasonCodeText{"ppDBText30"};
inline constexpr QLatin1StringView kReasonText{"ppDBText29"};
inline constexpr QLatin1StringView kReasonQuantityText{"ppDBText28"};
inline constexpr QLatin1StringView kReasonsSumCalc{"ppDBCalc2"};

// Binds of the statements.
inline constexpr QLatin1StringView kLineBind{"ID_LINHA_PRODUCAO"};
inline constexpr QLatin1StringView kSlaughterDateBind{"DATA_ABATE"};
inline constexpr QLatin1StringView kChamberOpeningBind{"Id_Historico_Abertura_Camara"};
inline constexpr QLatin1StringView kChamberBind{"id_camara"};
inline constexpr QLatin1StringView kSituacaoBind{"SITUACAO"};
inline constexpr QLatin1StringView kFilterDestinosBind{"FILTRARPROCEDENCIA"};
inline constexpr QLatin1StringView kFilterLotsBind{"FILTRARLOTE"};
inline constexpr QLatin1StringView kFilterChambersBind{"FILTRARCAMARA"};

} // namespace voran::reports::r10
