#include "platform/gpi.h"

BOOL GpiSetColor(HPS hps, LONG color) {
  if (!hps) return FALSE;
  hps->setColor(color);
  return TRUE;
}

BOOL GpiMove(HPS hps, const POINTL* point) {
  if (!hps || !point) return FALSE;
  hps->move(*point);
  return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* point) {
  if (!hps || !point) return GPI_ERROR;
  hps->line(*point);
  return GPI_OK;
}
