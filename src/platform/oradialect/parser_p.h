/*
 * Declares a parser that walks one token list by index and builds a syntax tree by mutual calls
 * between its private methods. parseStatement is the sole entry point besides the constructor. The
 * parse methods share the position, the pending strings, the depth and the block stack, so the
 * order in which they run matters.
 */
#pragma once

#include "ast_p.h"
#include "tokenizer_p.h"

#include <QSet>

#include <vector>

namespace voran::oradialect {

class FunctionCatalog;

// Recursive-descent parser from tokens to a statement tree. It knows the Oracle grammar
// the reports use and refuses, by name, the constructs the dialect cannot run faithfully.
// The catalog tells dotted names that are functions (VORAN.PKG_VORAN.GET_EMPRESA) from
// alias.column. Throws TranslationError.
class Parser
{
public:
    Parser(const std::vector<Token> &tokens, const FunctionCatalog &catalog);
    ast::Statement parseStatement();

private:
    // Held by reference, as is the catalog: both must outlive the parser, so never pass a
    // temporary to the constructor. Stored positions are only meaningful while the vector stays
    // unchanged.
    const std::vector<Token> &m_tokens;
    const FunctionCatalog &m_catalog;
    size_t m_pos = 0;
    QStringList m_pending;
    int m_depth = 0;
    // Raw pointers that own nothing; parseBlock hands out blocks through unique_ptr, so an entry
    // must not outlive its block.
    std::vector<ast::QueryBlock *> m_blocks;
    QSet<size_t> m_notAQuery; // token positions where "(" does not open a sub-query

    friend struct DepthGuard;
    friend struct ChainGuard;

    // The index is unchecked, so m_pos must stay below the token count, and an empty list is not
    // allowed.
    const Token &cur() const { return m_tokens[m_pos]; }
    const Token &peek(size_t ahead) const;
    const Token &take();
    bool acceptWord(QLatin1StringView w);
    bool acceptSymbol(QLatin1StringView s);
    void expectWord(QLatin1StringView w);
    void expectSymbol(QLatin1StringView s);
    QStringList takeComments();
    [[noreturn]] void fail() const;
    [[noreturn]] void fail(const QString &what) const;
    // Being const, this test can neither consume tokens nor add to m_notAQuery.
    bool startsQuery(size_t at) const;
    bool isAliasCandidate(const Token &t) const;
    ast::Name parseName();
    bool parseAlias(ast::Name &alias);

    ast::QueryPtr parseQuery();
    std::unique_ptr<ast::QueryTerm> parseQueryExpr();
    std::unique_ptr<ast::QueryTerm> parseQueryTerm();
    std::unique_ptr<ast::QueryBlock> parseBlock();
    ast::SelectItem parseSelectItem();
    void parseGroupBy(ast::QueryBlock &block);
    std::vector<std::vector<int>> parseGroupingElement(ast::QueryBlock &block, bool inSets);
    std::vector<int> parseGroupingColumns(ast::QueryBlock &block);
    QString headingFromTokens(size_t from, size_t to) const;
    ast::TableRefPtr parseTableRef();
    ast::TableRefPtr parseTablePrimary();
    ast::TableRefPtr parseTargetTable();
    std::vector<ast::OrderItem> parseOrderItems();
    std::unique_ptr<ast::Window> parseWindow();

    // The methods from parseOr to parsePrimary are declared from loosest to tightest binding.
    ast::ExprPtr parseExpr();
    ast::ExprPtr parseOr();
    ast::ExprPtr parseAnd();
    ast::ExprPtr parseNot();
    ast::ExprPtr parsePredicate();
    ast::ExprPtr parseAdditive();
    ast::ExprPtr parseMultiplicative();
    ast::ExprPtr parseUnary();
    ast::ExprPtr parsePrimary();
    ast::ExprPtr parseNameOrCall();
    ast::ExprPtr parseExtractOrCast();
    ast::ExprPtr parseConversionDefault();
    ast::ExprPtr parseCallArgs(ast::ExprPtr call);
    ast::ExprPtr parseCase();

    // These fill the caller's statement in place instead of returning a node.
    void parseInsert(ast::Statement &st);
    void parseUpdate(ast::Statement &st);
    void parseDelete(ast::Statement &st);
    void parseBlockStatement(ast::Statement &st);
    void parseSetRole(ast::Statement &st);
};

} // namespace voran::oradialect
