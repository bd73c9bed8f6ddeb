// XPath 1.0 selection relative to a node.
#include "tree.h"

#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace fd::xml {

using namespace detail;

namespace {

// Deeply nested expressions would recurse deeply in the evaluator.
constexpr int kMaxExpressionNesting = 128;

void check_expression(std::string_view expr) {
  int depth = 0;
  for (char c : expr) {
    if (c == '(' || c == '[') {
      if (++depth > kMaxExpressionNesting) raise(kFail, "The XPath expression is nested too deeply.");
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    }
  }
}

void silent(void*, xmlErrorPtr) {}

const char* xpath_error_text(int code) {
  switch (code - XML_XPATH_EXPRESSION_OK) {
    case XPATH_NUMBER_ERROR: return "Number encoding";
    case XPATH_UNFINISHED_LITERAL_ERROR: return "Unfinished literal";
    case XPATH_START_LITERAL_ERROR: return "Start of literal";
    case XPATH_VARIABLE_REF_ERROR: return "Expected $ for variable reference";
    case XPATH_UNDEF_VARIABLE_ERROR: return "Undefined variable";
    case XPATH_INVALID_PREDICATE_ERROR: return "Invalid predicate";
    case XPATH_EXPR_ERROR: return "Invalid expression";
    case XPATH_UNCLOSED_ERROR: return "Missing closing curly brace";
    case XPATH_UNKNOWN_FUNC_ERROR: return "Unregistered function";
    case XPATH_INVALID_OPERAND: return "Invalid operand";
    case XPATH_INVALID_TYPE: return "Invalid type";
    case XPATH_INVALID_ARITY: return "Invalid number of arguments";
    case XPATH_INVALID_CTXT_SIZE: return "Invalid context size";
    case XPATH_INVALID_CTXT_POSITION: return "Invalid context position";
    case XPATH_UNDEF_PREFIX_ERROR: return "Reference to undeclared namespace prefix";
    case XPATH_ENCODING_ERROR: return "Char out of XML range";
    case XPATH_INVALID_CHAR_ERROR: return "Invalid character";
    default: return "Invalid expression";
  }
}

struct XPathContext {
  explicit XPathContext(xmlDocPtr doc) : ctx(xmlXPathNewContext(doc)) {
    if (!ctx) raise(kOutOfMemory);
    ctx->error = silent;
  }
  ~XPathContext() { xmlXPathFreeContext(ctx); }
  XPathContext(const XPathContext&) = delete;
  XPathContext& operator=(const XPathContext&) = delete;
  xmlXPathContextPtr ctx;
};

struct XPathResult {
  ~XPathResult() { xmlXPathFreeObject(obj); }
  xmlXPathObjectPtr obj = nullptr;
};

// A node-set result handed to the list as it is, without a copy.
struct XPathItems final : Items {
  explicit XPathItems(xmlXPathObjectPtr o) : obj(o) {}
  ~XPathItems() override { xmlXPathFreeObject(obj); }
  XPathItems(const XPathItems&) = delete;
  XPathItems& operator=(const XPathItems&) = delete;
  size_t size() const override {
    return obj->nodesetval ? static_cast<size_t>(obj->nodesetval->nodeNr) : 0;
  }
  Ref at(size_t index) const override { return Ref{obj->nodesetval->nodeTab[index], nullptr}; }
  xmlXPathObjectPtr obj;
};

void register_scope(xmlXPathContextPtr ctx, xmlDocPtr doc, xmlNodePtr node) {
  if (!node || node->type != XML_ELEMENT_NODE) return;
  xmlNsPtr* list = xmlGetNsList(doc, node);
  if (!list) return;
  // xmlGetNsList lists the nearest declaration of each prefix first.
  size_t n = 0;
  while (list[n]) ++n;
  for (size_t i = n; i-- > 0;)
    if (list[i]->prefix) xmlXPathRegisterNs(ctx, list[i]->prefix, list[i]->href);
  xmlFree(list);
}

// True for a relative path of plain names ("a", "a/b/c"): names of ASCII
// letters, digits and "_.-" that start with a letter or "_".  Such a path
// selects, step by step, the child elements of that name in no namespace.
bool plain_child_path(std::string_view expr) {
  bool start = true;
  for (char c : expr) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (c == '/') {
      if (start) return false;
      start = true;
    } else if (start) {
      if (!letter) return false;
      start = false;
    } else if (!letter && !(c >= '0' && c <= '9') && c != '.' && c != '-') {
      return false;
    }
  }
  return !start;
}

bool is_named_child(const xmlNode* n, std::string_view name) {
  if (n->type != XML_ELEMENT_NODE || n->ns) return false;
  return name == reinterpret_cast<const char*>(n->name);
}

// PATH (plain_child_path) walked from N without the XPath engine: nested
// loops over the children give the nodes in document order.
void walk_child_path(xmlNodePtr n, std::string_view path, bool single, std::vector<Ref>& out) {
  auto slash = path.find('/');
  std::string_view name = path.substr(0, slash);
  for (xmlNodePtr c = n->children; c; c = c->next) {
    if (!is_named_child(c, name)) continue;
    if (slash == std::string_view::npos)
      out.push_back(Ref{c, nullptr});
    else
      walk_child_path(c, path.substr(slash + 1), single, out);
    if (single && !out.empty()) return;
  }
}

std::shared_ptr<const Items> evaluate(const std::shared_ptr<Tree>& tree, const Ref& at,
                                      std::string_view expr, bool single) {
  if (!is_ns_ref(at) && plain_child_path(expr)) {
    xmlNodePtr context = as_node(at);
    auto out = std::make_shared<RefVector>();
    // Only elements, documents and fragments have children on the child axis.
    if (context->type == XML_ELEMENT_NODE || context->type == XML_DOCUMENT_NODE ||
        context->type == XML_DOCUMENT_FRAG_NODE || context->type == XML_HTML_DOCUMENT_NODE)
      walk_child_path(context, expr, single, out->refs);
    return out;
  }
  check_expression(expr);
  xmlDocPtr doc = tree->doc;
  XPathContext xp(doc);
  xmlNodePtr context = is_ns_ref(at) ? at.owner : as_node(at);
  xp.ctx->node = context;

  // Prefixes: the root's declarations, overridden by those in scope at the
  // context node, overridden by the document's SelectionNamespaces.
  xmlNodePtr root = xmlDocGetRootElement(doc);
  register_scope(xp.ctx, doc, root);
  xmlNodePtr scope = context;
  if (scope && scope->type == XML_ATTRIBUTE_NODE) scope = scope->parent;
  if (scope != root) register_scope(xp.ctx, doc, scope);
  for (const auto& [prefix, uri] : tree->props->selectionNamespaces)
    xmlXPathRegisterNs(xp.ctx, xc(prefix), xc(uri));

  std::string text(expr);
  XPathResult res;
  res.obj = xmlXPathEvalExpression(xc(text), xp.ctx);
  if (!res.obj) {
    const xmlError& e = xp.ctx->lastError;
    if (e.code == XML_ERR_NO_MEMORY || e.code == XML_XPATH_MEMORY_ERROR) raise(kOutOfMemory);
    raise(kFail, std::string(xpath_error_text(e.code)) + " in the XPath expression '" + text + "'.");
  }
  if (res.obj->type != XPATH_NODESET) raise(kFail, "Expression does not return a DOM node: " + text);
  xmlNodeSetPtr set = res.obj->nodesetval;
  // libxml2 hands node-sets of an expression back in document order.
  // Namespace nodes of the XPath data model are copies owned by the result,
  // not nodes of the tree: a result holding any is copied without them.
  // Only the namespace axis yields them.
  bool plain = true;
  if (expr.find("namespace") != std::string_view::npos)
    for (int i = 0; set && i < set->nodeNr && plain; ++i)
      plain = set->nodeTab[i]->type != XML_NAMESPACE_DECL;
  if (plain && !single) {
    auto items = std::make_shared<XPathItems>(res.obj);
    res.obj = nullptr;
    return items;
  }
  auto out = std::make_shared<RefVector>();
  for (int i = 0; set && i < set->nodeNr; ++i) {
    xmlNodePtr n = set->nodeTab[i];
    if (n->type == XML_NAMESPACE_DECL) continue;
    out->refs.push_back(Ref{n, nullptr});
    if (single) break;
  }
  return out;
}

}  // namespace

Node Node::selectSingleNode(std::string_view xpath) const {
  sync();
  auto found = evaluate(tree_, ref_, xpath, true);
  return found->size() == 0 ? Node() : Node(tree_, found->at(0));
}

NodeList Node::selectNodes(std::string_view xpath) const {
  sync();
  return NodeList(tree_, evaluate(tree_, ref_, xpath, false));
}

}  // namespace fd::xml
