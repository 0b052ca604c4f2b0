/*
 * Keeps a value and the position of its thumb in agreement: the drag, the arrows, the wheel, the
 * keys and a change of range all end in SetValue, which clamps the number and then places the
 * thumb sprite. Create comes first, since it makes the parts and fills the rects that SetValue
 * reads. Part rects exist in two forms, relative to the slider and in screen pixels; SetPos and
 * SetRect rebuild the screen form from the relative one once the slider's own rect has changed.
 * Step, the value of one pixel, is the common unit of the drag, arrows, wheel and arrow keys.
 */
#include "ui/slayder.h"

#include <cmath>
#include <cstring>

#include "ui/widget_input.h"

namespace ui {
namespace {

constexpr int kScanHome = 199;
constexpr int kScanEnd = 207;
constexpr int kScanUp = 200;
constexpr int kScanDown = 208;
constexpr int kScanLeft = 203;
constexpr int kScanRight = 205;

}  // namespace

// D3DMATERIAL8 is a plain struct with no initialisers. All zeros also means a diffuse alpha of 0,
// so a thumb in blend mode 1 needs its alpha filled in by the creator to be seen.
SlayderDesc::SlayderDesc() { std::memset(&thumbMaterial, 0, sizeof thumbMaterial); }

Slayder::~Slayder() { Release(); }

// Divides the range by the slider's length: 0 to 10 over 200 pixels gives 0.05. An empty rect
// gives 0, which avoids a division by zero and makes drag, wheel and arrows leave the value alone.
void Slayder::ComputeStep() {
  const float span = horizontal ? rect.width : rect.height;
  step = span > 0.0f ? std::fabs(maximum - minimum) / span : 0.0f;
}

void Slayder::SetValue(float v) {
  // A value from a damaged settings file must not leave the range.
  value = std::isnan(v) ? minimum : v;
  // The upper bound is applied first, so with minimum above maximum the result is minimum.
  if (value > maximum) value = maximum;
  if (value < minimum) value = minimum;
  // A range of zero length would give 0 / 0 here; the thumb goes to the start of the track
  // instead.
  const float t = maximum == minimum ? 0.0f : (value - minimum) / (maximum - minimum);
  if (horizontal) {
    // The thumb's centre, not its edge, sits on the track point. With a track from 100, 200 wide,
    // range 0 to 10 and value 5, t is 0.5 and the centre 200; a thumb 20 wide then spans 190 to
    // 210.
    const float w = thumbRect.width;
    const float left = trackRect.left + t * trackRect.width - w / 2;
    thumbRect.Set(left, thumbRect.top, left + w, thumbRect.bottom);
  } else {
    const float h = thumbRect.height;
    const float top = trackRect.top + t * trackRect.height - h / 2;
    thumbRect.Set(thumbRect.left, top, thumbRect.right, top + h);
  }
  if (thumb) thumb->SetRect(thumbRect);
}

// Keeps the current value if it still fits and otherwise pulls it to the nearer end. TextArea
// calls this whenever its line count changes.
void Slayder::SetRange(float min, float max) {
  minimum = min;
  maximum = max;
  ComputeStep();
  SetValue(value);
}

// The old parts go before desc is checked, so a failed call leaves no earlier slider behind. Parts
// made before a later failure stay until Release or the next Create.
int Slayder::Create(const ControlDesc& base) {
  Release();
  dragging = 0;
  const auto* desc = dynamic_cast<const SlayderDesc*>(&base);
  if (desc == nullptr || desc->device == nullptr) return 0;
  rect = desc->rect;
  thumbRect = desc->thumbRect.OffsetBy(rect);

  SpriteDesc thumbDesc;
  thumbDesc.device = desc->device;
  thumbDesc.textureFile = desc->thumbFile;
  thumbDesc.blendMode = desc->thumbBlendMode;
  thumbDesc.material = desc->thumbMaterial;
  thumbDesc.alphaTexture = desc->thumbAlphaTexture;
  thumbDesc.visible = 1;
  thumbDesc.rect = thumbRect;
  thumb = std::make_unique<Sprite>();
  if (!thumb->Create(thumbDesc)) return 0;

  callbacks = desc->callbacks;

  if (desc->hasBackground) {
    // Copies just the SpriteDesc part of the record. Its callbacks are cleared so that the owner's
    // handlers run for the slider and not a second time for its background.
    SpriteDesc backDesc = *desc;
    backDesc.callbacks = ControlCallbacks{};
    background = std::make_unique<Sprite>();
    if (!background->Create(backDesc)) return 0;
  }
  if (desc->hasIncreaseArrow) {
    ButtonDesc arrow = desc->increaseArrow;
    arrow.device = desc->device;
    increase = std::make_unique<Button>();
    if (!increase->Create(arrow)) return 0;
    // The relative rect is kept for later moves, while the button itself gets the screen rect.
    increaseRect = desc->increaseArrow.rect;
    increase->SetRect(increaseRect.OffsetBy(rect));
  }
  if (desc->hasDecreaseArrow) {
    ButtonDesc arrow = desc->decreaseArrow;
    arrow.device = desc->device;
    decrease = std::make_unique<Button>();
    if (!decrease->Create(arrow)) return 0;
    decreaseRect = desc->decreaseArrow.rect;
    decrease->SetRect(decreaseRect.OffsetBy(rect));
  }

  hint = desc->hint;
  hasHint = desc->hasHint;
  visible = desc->visible;
  relativeThumbRect = desc->thumbRect;
  relativeTrackRect = desc->trackRect;
  maximum = desc->maximum;
  minimum = desc->minimum;
  horizontal = desc->horizontal;
  keyboardFocus = false;
  // SetValue below reads the range, the direction and both screen rects, so all of them have to be
  // set by now.
  trackRect = relativeTrackRect.OffsetBy(rect);
  ComputeStep();
  SetValue(desc->value);
  lastWheel = 0.0f;
  // Called last, so the handler sees a finished slider and may change its value or range.
  if (callbacks.onCreate) callbacks.onCreate(this);
  return 1;
}

int Slayder::Render(int keepTransforms) {
  if (!visible) return 0;
  // Value is a public field. Setting it again clamps whatever was written there directly and
  // brings the thumb to it before drawing.
  SetValue(value);
  if (background) background->Render(keepTransforms);
  if (decrease) decrease->Render(keepTransforms);
  if (increase) increase->Render(keepTransforms);
  if (thumb) thumb->Render(keepTransforms);
  return callbacks.onRender ? callbacks.onRender(this) : 0;
}

int Slayder::HandleMouse(const uint8_t* pressed, const uint8_t* held, const uint8_t* repeated,
                         const uint8_t* released, const uint8_t* doubleClicked, int listLength,
                         int* x, int* y, int* wheel, MouseCursor* cursor) {
  if (!visible || x == nullptr || y == nullptr) return 0;
  float px = static_cast<float>(*x);
  float py = static_cast<float>(*y);
  int result = 0;
  if (input::Has(pressed)) {
    anchorX = px;
    anchorY = py;
  }
  // A drag lasts while a button is held, wherever the pointer is.
  if (!input::Has(held)) dragging = 0;

  // Each arrow steps once per press and once per repeat while held on it.
  auto arrow = [&](Button* b, float delta) {
    if (b == nullptr) return;
    if (b->HandleMouse(pressed, held, repeated, released, doubleClicked, listLength, x, y, wheel,
                       cursor)) {
      result = 1;
    }
    // The button got x and y by pointer and may have changed them, so the position is read again
    // before the test.
    px = static_cast<float>(*x);
    py = static_cast<float>(*y);
    if (input::Inside(b->rect, px, py) && (input::Has(pressed) || input::Has(repeated))) {
      SetValue(value + delta);
    }
  };
  arrow(decrease.get(), -step);
  arrow(increase.get(), step);

  if (dragging) {
    // Put the pointer back on the grabbed point so the drag goes on even
    // where the pointer would have left the slider.
    if (horizontal) {
      // The thumb follows the pointer's change since the last call. The pointer is then set from
      // the clamped thumb, so at the end of the track it stops together with the thumb.
      SetValue(value + step * (px + remainderX - anchorX));
      px = grabX + thumbRect.left;
      py = grabY + thumbRect.top;
      anchorX = px;
      // The caller gets whole pixels, so the lost fraction is added back next time. At 194.5 the
      // caller gets 194 and 0.5 is kept; if the pointer then moves to 197, 197 + 0.5 - 194.5 gives
      // the true 3 pixels.
      remainderX = px - std::trunc(px);
    } else {
      SetValue(value + step * (py + remainderY - anchorY));
      px = grabX + thumbRect.left;
      py = grabY + thumbRect.top;
      anchorY = py;
      remainderY = py - std::trunc(py);
    }
  }

  // Without a wheel the last reading is used, which makes the difference zero.
  const float wheelNow = wheel != nullptr ? static_cast<float>(*wheel) : lastWheel;
  if (!input::Inside(rect, px, py)) {
    if (input::Has(pressed) || input::Has(repeated) || input::Has(doubleClicked)) {
      keyboardFocus = false;
    }
  } else {
    if (input::OfferHint(*this, cursor)) result = 1;
    if (!dragging) {
      // Tests held, not pressed, so a button already down that slides onto the thumb grabs it too.
      // The grab offset is the pointer's place inside the thumb: pointer 197 on a thumb at 190
      // gives 7. The value starts to follow on the next call.
      if (input::Inside(thumbRect, px, py) && input::Has(held)) {
        dragging = 1;
        anchorX = px;
        anchorY = py;
        grabX = px - thumbRect.left;
        grabY = py - thumbRect.top;
      }
      // The wheel is a running total, and a rise lowers the value: 120 units up take off 12 steps.
      SetValue(value + (lastWheel - wheelNow) * 0.1f * step);
    }
    if (callbacks.onHover) callbacks.onHover(this, px, py);
    // A double click has its own branch below, so one event does not call both handlers.
    if (input::Has(pressed) && !input::Has(doubleClicked)) {
      keyboardFocus = true;
      if (callbacks.onClick) callbacks.onClick(this, px, py);
    }
    if (input::Has(released) && callbacks.onRelease) callbacks.onRelease(this, px, py);
    if (input::Has(held) && callbacks.onHold) callbacks.onHold(this, px, py);
    if (input::Has(doubleClicked)) {
      keyboardFocus = true;
      if (callbacks.onDoubleClick) callbacks.onDoubleClick(this, px, py);
    }
  }
  *x = static_cast<int>(px);
  *y = static_cast<int>(py);
  // Stored even when the pointer is outside, so turns made elsewhere do not arrive in one jump
  // when it comes back.
  lastWheel = wheelNow;
  return result;
}

void Slayder::HandleKey(const uint8_t* pressed, const uint8_t*, const uint8_t* repeated,
                        const uint8_t*, int length) {
  if (!keyboardFocus) return;
  const int back = horizontal ? kScanLeft : kScanUp;
  const int forward = horizontal ? kScanRight : kScanDown;
  auto arrowKey = [&](int code) {
    if (code == back) SetValue(value - step);
    if (code == forward) SetValue(value + step);
    return true;
  };
  // Home and End act on the press alone; the arrow keys also act on repeats.
  input::ForEachKey(pressed, length, [&](int code) {
    if (code == kScanHome) SetValue(minimum);
    if (code == kScanEnd) SetValue(maximum);
    return arrowKey(code);
  });
  input::ForEachKey(repeated, length, arrowKey);
}

void Slayder::Move(float dx, float dy) {
  Control::Move(dx, dy);
  trackRect = relativeTrackRect.OffsetBy(rect);
  // The value has not changed, so shifting the thumb is enough. The arrows' stored rects are
  // relative and need no update.
  thumbRect = thumbRect.Translate(dx, dy);
  if (background) background->Move(dx, dy);
  if (decrease) decrease->Move(dx, dy);
  if (increase) increase->Move(dx, dy);
  if (thumb) thumb->Move(dx, dy);
}

void Slayder::SetPos(float x, float y) {
  Control::SetPos(x, y);
  trackRect = relativeTrackRect.OffsetBy(rect);
  if (background) background->SetPos(x, y);
  // Starts again from the thumb's place in the record, which fixes it across the track; SetValue
  // then moves it along the track.
  thumbRect = relativeThumbRect.OffsetBy(rect);
  SetValue(value);
  if (decrease) decrease->SetRect(decreaseRect.OffsetBy(rect));
  if (increase) increase->SetRect(increaseRect.OffsetBy(rect));
}

void Slayder::SetRect(const core::FloatRect& r) {
  // An empty old rect gives no ratio: keep the parts' sizes then.
  const float sx = rect.width > 0.0f ? r.width / rect.width : 1.0f;
  const float sy = rect.height > 0.0f ? r.height / rect.height : 1.0f;
  Control::SetRect(r);
  if (background) background->SetRect(r);
  auto scale = [sx, sy](core::FloatRect& q) {
    q.Set(q.left * sx, q.top * sy, q.right * sx, q.bottom * sy);
  };
  scale(decreaseRect);
  scale(increaseRect);
  scale(relativeThumbRect);
  scale(relativeTrackRect);
  if (decrease) decrease->SetRect(decreaseRect.OffsetBy(rect));
  if (increase) increase->SetRect(increaseRect.OffsetBy(rect));
  thumbRect = relativeThumbRect.OffsetBy(rect);
  trackRect = relativeTrackRect.OffsetBy(rect);
  SetValue(value);
}

void Slayder::SetAlpha(float alpha) {
  if (background) background->SetAlpha(alpha);
  if (thumb) thumb->SetAlpha(alpha);
  if (decrease) decrease->SetAlpha(alpha);
  if (increase) increase->SetAlpha(alpha);
}

// Also run by Create and the destructor; repeated calls do nothing more. Callbacks, range and
// rects keep their values until Create sets them again.
void Slayder::Release() {
  background.reset();
  thumb.reset();
  decrease.reset();
  increase.reset();
}

}  // namespace ui
