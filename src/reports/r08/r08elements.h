#pragma once

// The names R08's template gives what the code and the tests reach: elements, bands,
// data pipelines, and the binds of its statements. The template keeps the suite's own
// names (ppDBText8 ...); these say what each one is. The suffix states the kind, which a
// test checks against the template.

#include <QLatin1StringView>

namespace voran::reports::r08 {

// Data pipelines, one per statement.
inline constexpr QLatin1StringView kChambersPipeline{"ppBDEPipeline1"};           // Q_Relatorio: one row per chamber
inline constexpr QLatin1StringView kHalvesPipeline{"ppBDEPipeline2"};             // Q_Classificado
inline constexpr QLatin1StringView kHabilitacoesPipeline{"ppBDEPipeline3"};       // Q_Legenda
inline constexpr QLatin1StringView kSummaryPipeline{"ppBDEPipeline4"};            // Q_Resumo
inline constexpr QLatin1StringView kLotsPipeline{"ppBDEPipeline5"};               // Q_Lotes
inline constexpr QLatin1StringView kAnomaliesPipeline{"ppBDEPipeline6"};          // Q_LegendaAnomallias
inline constexpr QLatin1StringView kConformeParaPipeline{"ppResumoConformePara"}; // Q_ConformePara

// Bands with a before-print handler.
inline constexpr QLatin1StringView kPageHeaderBand{"ppHeaderBand2"};
inline constexpr QLatin1StringView kChamberHeaderBand{"ppGroupHeaderBand2"}; // once per chamber and page
inline constexpr QLatin1StringView kHalfBand{"ppDetailBand6"};               // one half carcass
inline constexpr QLatin1StringView kReportSummaryBand{"ppSummaryBand4"};     // prints the summary sub-report
inline constexpr QLatin1StringView kLegendsBand{"ppSummaryBand5"};           // the summary's end: totals, legends

// Page header: the selection.
inline constexpr QLatin1StringView kFiltersShape{"ppShapeFiltros"};
inline constexpr QLatin1StringView kLogoImage{"ppImage2"};
inline constexpr QLatin1StringView kTitleLabel{"ppLabel11"};
inline constexpr QLatin1StringView kLineText{"ppDBText5"};
inline constexpr QLatin1StringView kSlaughterDateText{"ppDBText8"};
inline constexpr QLatin1StringView kSifText{"ppDBText18"};
inline constexpr QLatin1StringView kReportCodeLabel{"ppLabel22"}; // "R08"
inline constexpr QLatin1StringView kHabilitacaoCaptionLabel{"ppLabel4"};
inline constexpr QLatin1StringView kDestinosFilterLabel{"pplblProcedencia"}; // beside "Habilitação:"
inline constexpr QLatin1StringView kLotCaptionLabel{"ppLabel6"};
inline constexpr QLatin1StringView kLotsFilterLabel{"pplblLote"};
inline constexpr QLatin1StringView kChamberCaptionLabel{"ppLabel3"};
inline constexpr QLatin1StringView kChambersFilterText{"pplblCamara"}; // a data text despite its name

// Page footer.
inline constexpr QLatin1StringView kUserCaptionLabel{"ppLabel37"};
inline constexpr QLatin1StringView kUserText{"ppDBText31"};
inline constexpr QLatin1StringView kIssuedCaptionLabel{"ppLabel40"}; // "Emissão:"
inline constexpr QLatin1StringView kIssuedVariable{"ppSystemVariable2"};
inline constexpr QLatin1StringView kPageNumberVariable{"ppSystemVariable4"};

// Chamber header.
inline constexpr QLatin1StringView kChamberText{"ppDBText20"};
inline constexpr QLatin1StringView kMaturationText{"ppDBText19"};
inline constexpr QLatin1StringView kChamberClosedText{"ppDBText22"};
inline constexpr QLatin1StringView kChamberHalvesText{"ppDBText17"}; // TOTAL_CAMARA
inline constexpr QLatin1StringView kLotsCaptionLabel{"ppLabel19"};   // "Identificação dos Lotes:"
inline constexpr QLatin1StringView kLotText{"ppDBText3"};            // lots sub-report

// The half carcasses, two columns.
inline constexpr QLatin1StringView kLotColumnLabel{"ppLabel27"};
inline constexpr QLatin1StringView kConformeParaColumnLabel{"ppLabel17"};
inline constexpr QLatin1StringView kLotSequenceText{"ppDBText23"}; // SEQ_LOTE
inline constexpr QLatin1StringView kSlaughterSequenceText{"ppDBText25"};
inline constexpr QLatin1StringView kSideText{"ppDBText7"};         // BANDA
inline constexpr QLatin1StringView kHabilitacaoText{"ppDBText28"}; // CLASSIFICACAO
inline constexpr QLatin1StringView kSisbovText{"ppDBText29"};      // NUMERO_DIA
inline constexpr QLatin1StringView kHalfAnomaliesText{"ppDBText6"};
inline constexpr QLatin1StringView kHalfConformeParaText{"ppDBText4"};  // STATUS; white on red for rendering
inline constexpr QLatin1StringView kHalfConformeParaShape{"ppShape45"}; // the cell behind it
inline constexpr QLatin1StringView kHabilitacaoCellShape{"ppShapeCelula4"};
inline constexpr QLatin1StringView kSisbovCellShape{"ppShapeCelula5"};
inline constexpr QLatin1StringView kAnomaliesCellShape{"ppShapeCelula6"};
inline constexpr QLatin1StringView kLotTotalRegion{"ppRegionTotalPorLote"};
inline constexpr QLatin1StringView kLotTotalCaptionLabel{"ppLabel5"}; // "TOTAL:"
inline constexpr QLatin1StringView kLotTotalCalc{"ppDBCalc1"};        // halves of the lot

// The summary sub-report.
inline constexpr QLatin1StringView kSummaryConformeParaRegion{"ppRegionResumoConformePara"}; // column title
inline constexpr QLatin1StringView kSummaryConformeParaLabel{"ppLabel1"};
inline constexpr QLatin1StringView kSummaryChamberLabel{"ppLabel41"};
inline constexpr QLatin1StringView kSummaryChamberText{"ppDBText32"};
inline constexpr QLatin1StringView kSummaryHabilitacaoText{"ppDBText2"};
inline constexpr QLatin1StringView kSummaryConformeParaDataRegion{"ppRegionResumoDadosConformePara"};
inline constexpr QLatin1StringView kSummaryConformeParaMemo{"ppDbmStatus"};
inline constexpr QLatin1StringView kSummaryAnomaliesMemo{"ppDbmAnomalias"};
inline constexpr QLatin1StringView kSummaryTotalText{"ppDBText33"};
inline constexpr QLatin1StringView kSummaryDeclassifiedText{"ppDBText34"};
inline constexpr QLatin1StringView kSummaryClassifiedText{"ppDBText35"};
inline constexpr QLatin1StringView kSummaryConformeParaTotalRegion{"ppRegionResumoTotalConformePara"};
inline constexpr QLatin1StringView kGrandTotalCalc{"ppDBCalc4"};
inline constexpr QLatin1StringView kGrandDeclassifiedCalc{"ppDBCalc5"};
inline constexpr QLatin1StringView kGrandClassifiedCalc{"ppDBCalc6"};
inline constexpr QLatin1StringView kConformeParaLegendSubReport{"ppSubReport3"};
inline constexpr QLatin1StringView kSignaturesRegion{"ppRegionAssinatura"};
inline constexpr QLatin1StringView kInspectorSignatureLine{"ppLineAssinatura1"};
inline constexpr QLatin1StringView kInspectorSignatureLabel{"ppLabelAssinatura1"};
inline constexpr QLatin1StringView kSupervisorSignatureLabel{"ppLabel15"};

// The legends.
inline constexpr QLatin1StringView kHabilitacoesLegendText{"ppDBText36"};
inline constexpr QLatin1StringView kAnomaliesLegendText{"ppDBText10"};
inline constexpr QLatin1StringView kConformeParaLegendTitleLabel{"ppLabel16"};
inline constexpr QLatin1StringView kConformeParaLegendText{"ppDBText1"};

// Binds of the statements.
inline constexpr QLatin1StringView kLineBind{"ID_LINHA_PRODUCAO"};
inline constexpr QLatin1StringView kSlaughterDateBind{"DATA_ABATE"};
inline constexpr QLatin1StringView kChamberBind{"ID_CAMARA"};
inline constexpr QLatin1StringView kFilterDestinosBind{"filtrarProcedencia"};
inline constexpr QLatin1StringView kFilterLotsBind{"filtrarLote"};

} // namespace voran::reports::r08
