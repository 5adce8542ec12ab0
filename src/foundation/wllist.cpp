/*
 * Keeps a doubly linked list whose links live inside the callers' own nodes, with a header that
 * holds the two ends, both null when empty. No function here allocates or frees a node.
 */
#include <vexmol/wllist.hpp>

static inline wllist_node* N(void* p) { return static_cast<wllist_node*>(p); }

void wllist_init(wllist_header* head) { head->first = head->last = nullptr; }

void wllist_prepend(wllist_header* head, void* node) {
  wllist_node* n = N(node);
  n->prev = nullptr;
  n->next = head->first;
  if (head->first) head->first->prev = n;
  head->first = n;
  if (!head->last) head->last = n;
}

void wllist_append(wllist_header* head, void* node) {
  wllist_node* n = N(node);
  n->next = nullptr;
  n->prev = head->last;
  if (head->last) head->last->next = n;
  head->last = n;
  if (!head->first) head->first = n;
}

void* wllist_remove(wllist_header* head, void* node) {
  if (!node) return nullptr;
  wllist_node* n = N(node);
  if (n->prev) n->prev->next = n->next;
  if (n->next) n->next->prev = n->prev;
  if (head->first == n) head->first = n->next;
  if (head->last == n) head->last = n->prev;
  n->prev = n->next = nullptr;
  return n;
}

void wllist_insert_before(wllist_header* head, void* ref, void* node) {
  // An empty list takes the node whatever ref is, and a null ref on a filled list means append.
  // Past these two cases ref has a predecessor, so r->prev can be used without a test.
  if (!head->first || ref == head->first) {
    wllist_prepend(head, node);
    return;
  }
  if (!ref) {
    wllist_append(head, node);
    return;
  }
  wllist_node* r = N(ref);
  wllist_node* n = N(node);
  n->prev = r->prev;
  n->next = r;
  r->prev->next = n;
  r->prev = n;
}
