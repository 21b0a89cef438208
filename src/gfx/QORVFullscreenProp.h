#pragma once
// A prop that covers the whole frame: its drawing ignores transform and deck
// and writes two triangles in clip space through the device's batch, with
// the prop's own shader, texture and drawing state. Its program must read
// vertex layout 4 (a post-process program). v = 0 is at the top of the frame.
//
// It answers an unbounded extent, so no collection culls it.

#include "scene/DIVAProp.h"

class QORVFullscreenProp : public DIVAProp {
    DIVA_FACTORY_CLASS(QORVFullscreenProp)

    static constexpr uint32_t kVertices = 6;

    QORVFullscreenProp();

    Extent MeasureExtent(AxisAlignedBox& out) override;
    void Draw(int32_t index) override;
};
