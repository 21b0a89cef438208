// Block copies, scaled and flipped copies, and re-framing of images.

#include "gfx/DIVAImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// One axis of a copy: how the part of `whole` that survives clipping to
// `kept` shortens and shifts the matching range `other`, proportionally. A
// flipped axis maps the start of one range to the end of the other.
void ShortenMatchingRange(int32_t wholeMin, int32_t wholeMax, int32_t keptMin, int32_t keptMax, bool flip,
                          int32_t& otherMin, int32_t& otherMax)
{
    // Lengths are computed in 64 bits so that the difference between far-apart int32 ends cannot
    // overflow.
    int64_t whole = int64_t(wholeMax) - wholeMin;
    int64_t kept = int64_t(keptMax) - keptMin;
    // Nothing changes when the whole range is empty or reversed, or when clipping took nothing
    // from it.
    if (whole <= 0 || kept >= whole)
        return;
    // For example, whole 0..100 clipped to 20..100 with other 0..50: fraction 0.8, length 40 and
    // offset floor(20 x 50 / 100) = 10, so other becomes 10..50, or 0..40 when flipped.
    float fraction = float(kept) / float(whole);
    int64_t otherLength = int64_t(otherMax) - otherMin;
    auto length = int64_t(std::floor(float(otherLength) * fraction));
    auto offset = int64_t(std::floor(float(keptMin - int64_t(wholeMin)) * float(otherLength) / float(whole)));
    if (flip) {
        // When flipped, the part cut from the start of `whole` comes off the end of `other`.
        otherMax = int32_t(otherMax - offset);
        otherMin = int32_t(otherMax - length);
    } else {
        otherMin = int32_t(otherMin + offset);
        otherMax = int32_t(otherMin + length);
    }
}

// The low byte of the truncated fraction x 255.
uint32_t FractionByte(float f, int32_t whole)
{
    // For example, f = 3.5 with whole 3 gives 127.5, which truncates to 127.
    return uint32_t(int32_t((f - float(whole)) * 255.0f)) & 0xFF;
}

}  // namespace

uint32_t NextPowerOfTwo(uint32_t n)
{
    // 0 and 1 are returned unchanged.
    if (n <= 1)
        return n;
    // No power of two above 2^31 fits in 32 bits, so such inputs give 0. Otherwise 5 gives 8 and 8
    // gives 8.
    return n > 0x80000000u ? 0 : std::bit_ceil(n);
}

void DIVAImage::CopyBits(const DIVAImage& source, int32_t srcX, int32_t srcY, int32_t destX, int32_t destY,
                         int32_t width, int32_t height)
{
    // Bytes are copied raw, so both images must have the same pixel and colour formats; a mismatch
    // copies nothing.
    if (pixelFormat_ != source.pixelFormat_ || colorFormat_ != source.colorFormat_)
        return;
    if (!bitmap_ || !source.bitmap_)
        return;
    // 64-bit values keep the start shifts and the start-plus-length sums from overflowing int32.
    int64_t sx = srcX, sy = srcY, dx = destX, dy = destY, w = width, h = height;
    // Against the source, then against this image; each cut moves the other side along.
    auto clip = [](int64_t& from, int64_t& to, int64_t& length, int64_t limit) {
        // A negative start drops that many leading pixels from both sides. For example, srcX -3,
        // destX 10 and width 8 become 0, 13 and 5.
        if (from < 0) {
            length += from;
            to -= from;
            from = 0;
        }
        // A start past the limit leaves a negative length, which the check below rejects.
        length = std::min(length, limit - from);
    };
    clip(sx, dx, w, source.width_);
    clip(sy, dy, h, source.height_);
    // Clipping against this image moves the source start right by the same amount it shortens the
    // length, so the source end stays inside the source.
    clip(dx, sx, w, width_);
    clip(dy, sy, h, height_);
    if (w <= 0 || h <= 0 || sx >= source.width_ || sy >= source.height_ || dx >= width_ || dy >= height_)
        return;
    auto bytes = uint64_t(PixelByteSize(pixelFormat_, colorFormat_));
    // A format that reports zero bytes per pixel copies nothing.
    if (bytes == 0)
        return;
    uint64_t sourceRowSize = source.GetRowSize(), rowSize = GetRowSize();
    for (int64_t i = 0; i < h; ++i) {
        // memmove accepts overlapping ranges, which can occur when source is this image.
        std::memmove(bitmap_.get() + rowSize * uint64_t(dy + i) + uint64_t(dx) * bytes,
                     source.bitmap_.get() + sourceRowSize * uint64_t(sy + i) + uint64_t(sx) * bytes,
                     uint64_t(w) * bytes);
    }
}

void DIVAImage::CopyRect(const DIVAImage& source, uint32_t filter, IntRect s, IntRect d)
{
    // An axis is flipped when exactly one of the two rectangles runs backwards on it, for example
    // s from 10 down to 0 while d ascends.
    bool flipX = (s.xMax < s.xMin) != (d.xMax < d.xMin);
    bool flipY = (s.yMax < s.yMin) != (d.yMax < d.yMin);
    s.Order();
    d.Order();
    // Same formats, no flip and equal sizes reduce to a plain block copy.
    if (!flipX && !flipY && pixelFormat_ == source.pixelFormat_ && colorFormat_ == source.colorFormat_ &&
        s.Width() == d.Width() && s.Height() == d.Height()) {
        CopyBits(source, s.xMin, s.yMin, d.xMin, d.yMin, int32_t(s.Width()), int32_t(s.Height()));
        return;
    }
    // Sides past the int32 range only occur in images without rows.
    int32_t sw = int32_t(std::min<uint32_t>(source.width_, INT32_MAX));
    int32_t sh = int32_t(std::min<uint32_t>(source.height_, INT32_MAX));
    int32_t w = int32_t(std::min<uint32_t>(width_, INT32_MAX)), h = int32_t(std::min<uint32_t>(height_, INT32_MAX));
    // A rectangle lying wholly outside its image draws nothing.
    if (s.xMin > sw || s.xMax < 0 || s.yMin > sh || s.yMax < 0 || d.xMin > w || d.xMax < 0 || d.yMin > h ||
        d.yMax < 0)
        return;

    // Clip each side to its image; what one side loses, the other loses in proportion.
    IntRect sClipped = s, dClipped = d;
    IntRect{0, sw, 0, sh}.Clamp(sClipped);
    IntRect{0, w, 0, h}.Clamp(dClipped);
    // dCut loses, on each axis, the share of d that matches what clipping took from s, and sCut
    // loses the share of s that matches what clipping took from d, so both sides keep
    // corresponding pixels.
    IntRect sCut = s, dCut = d;
    ShortenMatchingRange(s.xMin, s.xMax, sClipped.xMin, sClipped.xMax, flipX, dCut.xMin, dCut.xMax);
    ShortenMatchingRange(s.yMin, s.yMax, sClipped.yMin, sClipped.yMax, flipY, dCut.yMin, dCut.yMax);
    ShortenMatchingRange(d.xMin, d.xMax, dClipped.xMin, dClipped.xMax, flipX, sCut.xMin, sCut.xMax);
    ShortenMatchingRange(d.yMin, d.yMax, dClipped.yMin, dClipped.yMax, flipY, sCut.yMin, sCut.yMax);
    // Each side keeps only what survives both its own clip and the cut from the other side.
    // Nothing is drawn if Intersect reports failure.
    if (!sClipped.Intersect(sCut, s) || !dClipped.Intersect(dCut, d))
        return;
    if (d.Width() <= 0 || d.Height() <= 0)
        return;

    // This is the number of source pixels per destination pixel: 100 source columns into 50 gives
    // 2, and into 200 gives 0.5.
    float xStep = float(s.Width()) / float(d.Width());
    float yStep = float(s.Height()) / float(d.Height());
    // A flipped axis starts at the far edge of the source rectangle and steps backwards.
    float xStart = float(flipX ? s.xMax : s.xMin);
    float yStart = float(flipY ? s.yMax : s.yMin);
    if (flipX)
        xStep = -xStep;
    if (flipY)
        yStep = -yStep;
    // Only truecolor targets are written; for other pixel formats the colours are sampled and
    // discarded.
    bool writable = pixelFormat_ == PIXEL_FMT_TRUECOLOR;
    float fy = yStart;
    for (int64_t row = 0; row < d.Height(); ++row, fy += yStep) {
        auto sy0 = int32_t(std::floor(fy));
        // The neighbouring row is capped at the last row of the source rectangle.
        int32_t sy1 = std::min(sy0 + 1, s.yMax - 1);
        uint32_t yt = FractionByte(fy, sy0);
        float fx = xStart;
        for (int64_t column = 0; column < d.Width(); ++column, fx += xStep) {
            auto sx0 = int32_t(std::floor(fx));
            int32_t sx1 = std::min(sx0 + 1, s.xMax - 1);
            uint32_t xt = FractionByte(fx, sx0);
            uint32_t colour;
            // Linear filtering blends the two columns by xt on the upper and lower rows, then
            // blends those two results by yt.
            if (filter == FILTER_LINEAR) {
                uint32_t top = BlendRGBA32(source.GetColor(uint32_t(sx0), uint32_t(sy0)),
                                           source.GetColor(uint32_t(sx1), uint32_t(sy0)), uint8_t(xt));
                uint32_t bottom = BlendRGBA32(source.GetColor(uint32_t(sx0), uint32_t(sy1)),
                                              source.GetColor(uint32_t(sx1), uint32_t(sy1)), uint8_t(xt));
                colour = BlendRGBA32(top, bottom, uint8_t(yt));
            } else {
                // Nearest sampling takes the second neighbour when the fraction byte is 128 or
                // more. For example, 3.5 gives 127 and picks column 3.
                colour = source.GetColor(uint32_t(xt < 128 ? sx0 : sx1), uint32_t(yt < 128 ? sy0 : sy1));
            }
            if (writable)
                SetPixel(uint32_t(d.xMin + column), uint32_t(d.yMin + row), ColorFromRGBA32(colour, colorFormat_));
        }
    }
}

void DIVAImage::ResizeCanvasFrom(const DIVAImage& source, IntRect r)
{
    // A source without pixels leaves this image untouched.
    if (!source.bitmap_)
        return;
    r.Order();
    DIVAImage canvas;
    if (r.Width() > UINT32_MAX || r.Height() > UINT32_MAX ||
        !canvas.Init(uint32_t(r.Width()), uint32_t(r.Height()), source.colorFormat_, source.pixelFormat_)) {
        // If canvas Init refuses the size or formats, this image ends up cleared.
        Clear();
        return;
    }
    if (canvas.palette_ && source.palette_)
        std::memcpy(canvas.palette_.get(), source.palette_.get(),
                    PaletteByteSize(source.pixelFormat_, source.colorFormat_));

    int64_t sw = source.width_, sh = source.height_;
    int64_t bytes = source.BytesPerPixel();
    // A window lying wholly past the source copies nothing, leaving the canvas as Init made it.
    bool outside = r.xMax < 0 || r.xMin > sw || r.yMax < 0 || r.yMin > sh;
    if (!outside && bytes != 0) {
        // lead is the number of canvas columns left of the source, and count is the number of
        // source columns copied per row. With source width 10: r.xMin -3 and width 8 give lead 3
        // and count 5; r.xMin 4 and width 10 give lead 0 and count 6.
        int64_t lead = std::max<int64_t>(0, -int64_t(r.xMin));
        int64_t count = std::min<int64_t>(sw - r.xMin, r.Width()) - lead;
        // Canvas rows from firstRow up to endRow come from source rows row + r.yMin.
        int64_t firstRow = std::max<int64_t>(0, -int64_t(r.yMin));
        int64_t endRow = std::min<int64_t>(r.Height(), sh - r.yMin);
        uint64_t sourceRowSize = source.GetRowSize(), canvasRowSize = canvas.GetRowSize();
        for (int64_t row = firstRow; count > 0 && row < endRow; ++row) {
            std::memcpy(canvas.bitmap_.get() + canvasRowSize * uint64_t(row) + uint64_t(lead * bytes),
                        source.bitmap_.get() + sourceRowSize * uint64_t(row + r.yMin) +
                            uint64_t(std::max<int64_t>(0, r.xMin) * bytes),
                        uint64_t(count * bytes));
        }
    }
    // All reading from source is finished before Clear, so source may be this image.
    Clear();
    pixelFormat_ = canvas.pixelFormat_;
    colorFormat_ = canvas.colorFormat_;
    width_ = canvas.width_;
    height_ = canvas.height_;
    bitmap_ = std::move(canvas.bitmap_);
    palette_ = std::move(canvas.palette_);
}

void DIVAImage::PadToPow2From(const DIVAImage& source)
{
    // For example, 300 x 200 becomes a 512 x 256 canvas with the source at its top left.
    auto side = [](uint32_t n) { return int32_t(std::min<uint32_t>(NextPowerOfTwo(n), INT32_MAX)); };
    ResizeCanvasFrom(source, IntRect{0, side(source.width_), 0, side(source.height_)});
}

void DIVAImage::ResizeFrom(const DIVAImage& source, uint32_t width, uint32_t height, uint32_t filter)
{
    // Init would replace the pixels being read, so an in-place resize works from a copy.
    if (&source == this) {
        DIVAImage original;
        original.Copy(*this);
        ResizeFrom(original, width, height, filter);
        return;
    }
    if (!Init(width, height, source.colorFormat_, source.pixelFormat_))
        return;
    auto side = [](uint32_t n) { return int32_t(std::min<uint32_t>(n, INT32_MAX)); };
    // The full source is mapped onto the full new image; equal sizes take the CopyBits path inside
    // CopyRect.
    CopyRect(source, filter, IntRect{0, side(source.width_), 0, side(source.height_)},
             IntRect{0, side(width), 0, side(height)});
}
