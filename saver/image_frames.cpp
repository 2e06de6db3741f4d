/*
 * Keeps a moving picture in one image by repainting lines instead of whole frames. Each step moves
 * the flight, records its lines in a SegmentSpace, paints the previous lines black and then the
 * new ones. The two segment lists swap roles after every frame, so the one just painted tells the
 * next step what to erase. startImageFrames must run before advanceImageFrames, as it gives the
 * image and both lists the same size.
 */
#include "saver/image_frames.h"

#include <QRect>
#include <algorithm>
#include <optional>

#include "platform/image_ps.h"

namespace {

// Draws the runs into the image, each in its colour or all in `only`; the
// same segments always light the same pixels.
void paintRuns(ImagePresentationSpace* space, const std::vector<SegmentRun>& runs, std::optional<LONG> only = {}) {
  // Segments are stored with y downward, while the presentation space counts upward, so y is
  // flipped back here: in an image 480 high, a stored y of 0 becomes 479.
  const LONG bottom = space->image()->height() - 1;
  for (const SegmentRun& run : runs) {
    space->setColor(only.value_or(run.color));
    for (const Segment& s : run.segments) {
      space->move(POINTL{s.x1, bottom - s.y1});
      space->line(POINTL{s.x2, bottom - s.y2});
    }
  }
}

// The rectangles that hold each run's lines.
QRegion regionOf(const std::vector<SegmentRun>& runs) {
  QRegion region;
  for (const SegmentRun& run : runs) {
    // The box below starts from the first segment, so an empty run has to be passed over.
    if (run.segments.empty()) continue;
    int left = run.segments[0].x1, right = left, top = run.segments[0].y1, bottom = top;
    for (const Segment& s : run.segments) {
      left = std::min({left, int{s.x1}, int{s.x2}});
      right = std::max({right, int{s.x1}, int{s.x2}});
      top = std::min({top, int{s.y1}, int{s.y2}});
      bottom = std::max({bottom, int{s.y1}, int{s.y2}});
    }
    // A QRect made from two points includes both corners, so a run of one pixel still gives a 1x1
    // rectangle.
    region += QRect(QPoint(left, top), QPoint(right, bottom));
  }
  return region;
}

void drawFrame(ImageFrames* frames) {
  frames->next.clear();
  drawFlight(&frames->flight, &frames->next);
  ImagePresentationSpace space(&frames->image);
  // Erasing comes first; done after the new lines, it would cut black gaps where old and new ones
  // cross.
  paintRuns(&space, frames->shown.runs(), CLR_BLACK);
  paintRuns(&space, frames->next.runs());
  std::swap(frames->shown, frames->next);
}

}  // namespace

QImage frameOf(Flight* flight) {
  QImage image(flight->width, flight->height, QImage::Format_RGB32);
  ImagePresentationSpace space(&image);
  // A new QImage has undefined pixels, so the background is painted before any line.
  space.fillRect(RECTL{0, 0, flight->width, flight->height}, CLR_BLACK);
  drawFlight(flight, &space);
  return image;
}

void startImageFrames(ImageFrames* frames, const std::vector<const WireObject*>& objects, int width, int height) {
  // Frees the copies of an earlier flight before the assignment below overwrites their pointers.
  endImageFrames(frames);
  frames->flight = startFlight(objects, width, height);
  frames->image = QImage(width, height, QImage::Format_RGB32);
  frames->image.fill(Qt::black);
  frames->shown = SegmentSpace(width, height);
  frames->next = SegmentSpace(width, height);
  drawFrame(frames);
}

void endImageFrames(ImageFrames* frames) { endFlight(&frames->flight); }

QRegion advanceImageFrames(ImageFrames* frames, float seconds) {
  advanceFlight(&frames->flight, seconds);
  // Taken before drawFrame swaps the lists: the erased lines must be shown again as well as the
  // new ones.
  QRegion changed = regionOf(frames->shown.runs());
  drawFrame(frames);
  return changed + regionOf(frames->shown.runs());
}
