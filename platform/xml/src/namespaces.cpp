// Keeping namespace declarations right when subtrees move.
//
// An element created in a namespace carries a declaration of the layer's own
// ("implicit"); once it sits below an element that declares the same prefix
// and URI, that declaration is dropped, so written documents do not repeat
// xmlns attributes on every element.  A subtree moved elsewhere gets the
// declarations it uses but no longer finds above it.
#include "tree.h"

#include <unordered_set>

namespace fd::xml::detail {
namespace {

// Visits ELEM and its descendant elements in document order.
template <typename F>
void for_each_element(xmlNodePtr top, F&& f) {
  xmlNodePtr n = top;
  while (n) {
    if (n->type == XML_ELEMENT_NODE) f(n);
    if (n->children && n->type == XML_ELEMENT_NODE) {
      n = n->children;
      continue;
    }
    while (n && n != top && !n->next) n = n->parent;
    if (!n || n == top) break;
    n = n->next;
  }
}

std::unordered_set<const xmlNs*> declared_inside(xmlNodePtr top) {
  std::unordered_set<const xmlNs*> inside;
  for_each_element(top, [&](xmlNodePtr e) {
    for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next) inside.insert(ns);
  });
  return inside;
}

bool has_colon(const xmlChar* name) { return name && xmlStrchr(name, ':') != nullptr; }

}  // namespace

void reconcile_namespaces(Tree& tree, xmlNodePtr top) {
  if (!top || top->type != XML_ELEMENT_NODE) return;
  xmlDocPtr doc = top->doc;
  xmlNodePtr outerScope = top->parent;
  if (outerScope && outerScope->type != XML_ELEMENT_NODE) outerScope = nullptr;
  std::vector<std::pair<const xmlNs*, xmlNsPtr>> remap;

  // Declarations of the layer's own that the new place already provides.
  for (xmlNsPtr* link = &top->nsDef; *link;) {
    xmlNsPtr ns = *link;
    xmlNsPtr outer = (is_implicit(ns) && outerScope) ? xmlSearchNs(doc, outerScope, ns->prefix) : nullptr;
    if (outer && xmlStrEqual(outer->href, ns->href)) {
      *link = ns->next;
      ns->next = nullptr;
      tree.orphanNs(ns);
      remap.emplace_back(ns, outer);
    } else {
      link = &ns->next;
    }
  }

  std::unordered_set<const xmlNs*> inside = declared_inside(top);
  auto declare_on_top = [&](xmlNsPtr ns) -> xmlNsPtr {
    if (ns->prefix && xmlStrEqual(ns->prefix, BAD_CAST "xml")) return xmlSearchNs(doc, top, ns->prefix);
    xmlNsPtr repl = xmlNewNs(top, ns->href, ns->prefix);
    // The prefix is taken on TOP for another URI: pick a free one.
    for (int i = 0; !repl && i < 1000; ++i) {
      std::string p = "ns" + std::to_string(i);
      if (!xmlSearchNs(doc, top, xc(p))) repl = xmlNewNs(top, ns->href, xc(p));
    }
    if (repl) {
      repl->_private = kImplicitNs;
      inside.insert(repl);
    }
    return repl;
  };
  // NS as used by a node at E: kept when it is what its prefix means there,
  // else the declaration in scope with the same URI, else a new one on TOP.
  auto fix = [&](xmlNodePtr e, xmlNsPtr ns) -> xmlNsPtr {
    if (!ns || inside.count(ns)) return ns;
    for (auto& [from, to] : remap)
      if (from == ns) return to;
    xmlNsPtr found = xmlSearchNs(doc, e, ns->prefix);
    if (found == ns) return ns;
    xmlNsPtr repl = found && xmlStrEqual(found->href, ns->href) ? found : declare_on_top(ns);
    if (!repl) raise(kOutOfMemory);
    remap.emplace_back(ns, repl);
    return repl;
  };

  for_each_element(top, [&](xmlNodePtr e) {
    e->ns = fix(e, e->ns);
    for (xmlAttrPtr a = e->properties; a; a = a->next) a->ns = fix(e, a->ns);
    if (!e->ns && !has_colon(e->name)) {
      // An element in no namespace below a default namespace needs xmlns="".
      xmlNodePtr scope = e == top ? outerScope : e->parent;
      xmlNsPtr def = scope ? xmlSearchNs(doc, scope, nullptr) : nullptr;
      if (def && def->href && def->href[0]) {
        bool own = false;
        for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next)
          if (!ns->prefix) own = true;
        if (!own) {
          xmlNsPtr undecl = xmlNewNs(e, BAD_CAST "", nullptr);
          if (!undecl) raise(kOutOfMemory);
          undecl->_private = kImplicitNs;
          inside.insert(undecl);
        }
      }
    }
  });
}

std::vector<xmlNsPtr> declare_needed_namespaces(xmlNodePtr top) {
  std::vector<xmlNsPtr> added;
  if (!top || top->type != XML_ELEMENT_NODE) return added;
  std::unordered_set<const xmlNs*> inside = declared_inside(top);
  auto need = [&](xmlNsPtr ns) {
    if (!ns || inside.count(ns)) return;
    if (ns->prefix && xmlStrEqual(ns->prefix, BAD_CAST "xml")) return;
    inside.insert(ns);
    if (xmlNsPtr nn = xmlNewNs(top, ns->href, ns->prefix)) added.push_back(nn);
  };
  for_each_element(top, [&](xmlNodePtr e) {
    need(e->ns);
    for (xmlAttrPtr a = e->properties; a; a = a->next) need(a->ns);
  });
  return added;
}

void undo_declarations(xmlNodePtr top, const std::vector<xmlNsPtr>& added) {
  for (xmlNsPtr ns : added) {
    for (xmlNsPtr* link = &top->nsDef; *link; link = &(*link)->next) {
      if (*link == ns) {
        *link = ns->next;
        break;
      }
    }
    ns->next = nullptr;
    xmlFreeNs(ns);
  }
}

}  // namespace fd::xml::detail
