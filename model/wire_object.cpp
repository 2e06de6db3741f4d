/*
 * Keeps a doubly linked line list consistent: each link or unlink updates a neighbour's pointer
 * or, at an end, the object's head or tail. Nodes come from newRecord and go back through
 * deleteRecord, while the object record itself uses new and delete. Detaching and reattaching form
 * a pair that relies on the links left inside the node.
 */
#include "model/wire_object.h"

#include <cstring>

#include "model/node_pool.h"

void clearObject(WireObject* object) {
  std::memset(object, 0, sizeof *object);
}

void freeLines(WireObject* object) {
  if (!object) return;
  while (object->head) {
    WireLine* line = object->head;
    object->head = line->next;
    deleteRecord(line);
  }
  // Clearing also resets tail, which still points at a freed node.
  clearObject(object);
}

void freeObject(WireObject** object) {
  if (!object || !*object) return;
  freeLines(*object);
  delete *object;
  *object = nullptr;
}

LineRecord* appendLine(WireObject* object, const LineRecord* record) {
  WireLine* line = newRecord<WireLine>(nullptr, object->tail, *record);
  if (object->tail)
    object->tail->next = line;
  else
    object->head = line;
  object->tail = line;
  return &line->line;
}

LineRecord* prependLine(WireObject* object, const LineRecord* record) {
  WireLine* line = newRecord<WireLine>(object->head, nullptr, *record);
  if (object->head)
    object->head->prev = line;
  else
    object->tail = line;
  object->head = line;
  return &line->line;
}

void removeLine(WireObject* object, WireLine* line) {
  detachLine(object, line);
  freeDetachedLine(line);
}

void detachLine(WireObject* object, WireLine* line) {
  // With A-B-C, detaching B joins A and C, while B still names both for reattachLine.
  if (line->prev)
    line->prev->next = line->next;
  else
    object->head = line->next;
  if (line->next)
    line->next->prev = line->prev;
  else
    object->tail = line->prev;
}

void reattachLine(WireObject* object, WireLine* line) {
  if (line->prev)
    line->prev->next = line;
  else
    object->head = line;
  if (line->next)
    line->next->prev = line;
  else
    object->tail = line;
}

void freeDetachedLine(WireLine* line) { deleteRecord(line); }

WireObject** copyObject(const WireObject* source, WireObject** copy) {
  WireObject* object = new WireObject;
  // new leaves the fields indeterminate, and appendLine reads tail, so the record must be cleared
  // first.
  clearObject(object);
  object->header = source->header;
  std::memcpy(object->bounds, source->bounds, sizeof object->bounds);
  for (const WireLine* line = source->head; line; line = line->next) appendLine(object, &line->line);
  *copy = object;
  return copy;
}
