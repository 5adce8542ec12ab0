// The library's intrusive doubly linked list: nodes begin with {prev, next}.
#pragma once
#include "wdefs.hpp"

struct wllist_node {
  wllist_node* prev;
  wllist_node* next;
};

struct wllist_header {
  wllist_node* first;
  wllist_node* last;
};

extern "C++" {
VXM_API void wllist_init(wllist_header* head);
VXM_API void wllist_prepend(wllist_header* head, void* node);
VXM_API void wllist_append(wllist_header* head, void* node);
VXM_API void* wllist_remove(wllist_header* head, void* node);
VXM_API void wllist_insert_before(wllist_header* head, void* ref, void* node);
}
