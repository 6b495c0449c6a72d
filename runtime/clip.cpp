/*
 * Resolves names and dotted paths to clips, and reads or writes a clip's properties, variables,
 * frame position and bounds on behalf of scripts. Each Ref operation that acts on its clip first
 * checks valid(), so a missing or removed clip yields an empty result or no effect. Paths are
 * walked one segment at a time by find(), and getPath() and setPath() hand the last segment to
 * get() or set(). Property writes change the clip's Transform and set a bit in locked, while
 * timeline jumps, attaching and removal are passed to the Player. Bounds and hit tests rest on
 * boundsIn() and the matrices built up the parent chain.
 */
#include "runtime/clip.h"

#include <cmath>

#include "runtime/player.h"

namespace rt {

// --- Clip -------------------------------------------------------------------

Clip* Clip::root() {
  Clip* c = this;
  while (c->parent) c = c->parent;
  return c;
}

// The topmost clip is written as _root whatever its own name is, so a clip s2 inside s gives
// "_root.s.s2".
std::string Clip::path() const {
  if (!parent) return "_root";
  return parent->path() + "." + name;
}

Matrix Clip::globalMatrix() const {
  Matrix m = localMatrix();
  // Each parent goes on the left, so the clip's own transform applies first and the outermost
  // last. With no scaling, a clip at x 10 in a parent at x 100 lands at 110.
  for (Clip* p = parent; p; p = p->parent) m = p->localMatrix() * m;
  return m;
}

// Adds to out without clearing it, so callers pass a fresh Rect. A movie has no box of its own: it
// contributes only what its children do, and one without children leaves out unchanged.
void Clip::boundsIn(const Matrix& m, Rect& out) const {
  if (sym->kind != SymbolKind::Movie) {
    out.add(m.map(sym->box));
    return;
  }
  for (auto& [k, ch] : children) ch->boundsIn(m * ch->localMatrix(), out);
}

Clip* Clip::childNamed(std::string_view f) const {
  Clip* const* c = byName.find(f);
  return c ? *c : nullptr;
}

// --- Ref: navigation ---------------------------------------------------------

Player& Ref::player() const { return *c_->player; }

Ref Ref::parent() const { return valid() && c_->parent ? Ref(c_->parent) : Ref(); }
Ref Ref::root() const { return valid() ? c_->player->root() : Ref(); }

// Children are tried before variables, the reverse of get(). If both share a name, a path goes
// through the child while get() returns the variable.
Ref Ref::child(std::string_view name) const {
  if (!valid()) return {};
  if (Clip* ch = c_->childNamed(name)) return Ref(ch);
  // A variable may hold a clip.
  if (auto* v = c_->vars.find(name)) return Ref(v->clip());
  return {};
}

namespace {
template <class F>
void splitPath(std::string_view path, F f) {
  size_t b = 0;
  // The <= lets an empty path, or the end of one with a trailing dot, still yield one empty
  // segment, which step() treats as staying put. For "a.b" b goes 0, 2, 4 and stops past size 3.
  while (b <= path.size()) {
    size_t e = path.find('.', b);
    if (e == std::string_view::npos) e = path.size();
    f(path.substr(b, e - b));
    b = e + 1;
  }
}

// Only a is folded, and only its ASCII letters, so b must be given in lower case.
bool ieq(std::string_view a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}
}  // namespace

static Ref step(const Ref& at, std::string_view seg) {
  // Once a segment fails to resolve, the rest of the path stays empty, even if it names _root.
  if (!at) return {};
  if (seg.empty() || ieq(seg, "this")) return at;
  if (ieq(seg, "_root") || ieq(seg, "_level0")) return at.root();
  if (ieq(seg, "_parent")) return at.parent();
  return at.child(seg);
}

Ref Ref::find(std::string_view path) const {
  Ref at = *this;
  splitPath(path, [&](std::string_view seg) { at = step(at, seg); });
  return at;
}

Value Ref::getPath(std::string_view path) const {
  auto dot = path.rfind('.');
  // Without a dot the name belongs to this clip itself. Otherwise "_root.circle.jump" splits into
  // the owner "_root.circle" and the name "jump".
  if (dot == std::string_view::npos) return get(path);
  Ref owner = find(path.substr(0, dot));
  return owner.get(path.substr(dot + 1));
}

void Ref::setPath(std::string_view path, Value v) const {
  auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return set(path, std::move(v));
  find(path.substr(0, dot)).set(path.substr(dot + 1), std::move(v));
}

// --- Ref: variables and properties ----------------------------------------------

static std::string fieldText(const Clip& c) {
  // A text field bound to a variable keeps its content there, with the path taken relative to the
  // parent. set() writes to the same place, so c.text serves only unbound fields.
  if (!c.sym->var.empty() && c.parent) return Ref(c.parent).getPath(c.sym->var).str();
  return c.text;
}

Value Ref::get(std::string_view name) const {
  if (!valid()) return {};
  Clip& c = *c_;
  // Names starting with an underscore that match no property fall through to the variable and
  // child lookups below.
  if (!name.empty() && name[0] == '_') {
    const Transform& t = c.tf;
    if (ieq(name, "_x")) return t.x;
    if (ieq(name, "_y")) return t.y;
    if (ieq(name, "_xscale")) return t.xscale;
    if (ieq(name, "_yscale")) return t.yscale;
    if (ieq(name, "_rotation")) return t.rotation;
    if (ieq(name, "_alpha")) return t.alpha;
    if (ieq(name, "_visible")) return t.visible;
    if (ieq(name, "_currentframe")) return c.frame;
    if (ieq(name, "_totalframes")) return c.sym->frames;
    if (ieq(name, "_name")) return Value(c.name);
    if (ieq(name, "_width") || ieq(name, "_height")) {
      Rect r;
      // Measured through the clip's own matrix, that is in its parent's space, so scale and
      // rotation affect the result.
      c.boundsIn(c.localMatrix(), r);
      return ieq(name, "_width") ? r.width() : r.height();
    }
    if (ieq(name, "_xmouse")) return xmouse();
    if (ieq(name, "_ymouse")) return ymouse();
    if (ieq(name, "_quality")) return Value(c.player->quality());
    if (ieq(name, "_root")) return Value(root().ptr());
    if (ieq(name, "_parent")) return Value(parent().ptr());
  }
  if (c.sym->kind == SymbolKind::Text && ieq(name, "text")) return Value(fieldText(c));
  if (auto* v = c.vars.find(name)) return *v;
  if (Clip* ch = c.childNamed(name)) return Value(ch->shared_from_this());
  return {};
}

bool Ref::has(std::string_view name) const { return valid() && c_->vars.has(name); }

void Ref::set(std::string_view name, Value v) const {
  if (!valid()) return;
  Clip& c = *c_;
  if (!name.empty() && name[0] == '_') {
    Transform& t = c.tf;
    // A NaN write returns before the lock is set, so it neither changes the field nor takes the
    // property away from the timeline.
    auto numeric = [&](double& field, uint8_t lock) {
      double n = v.num();
      if (std::isnan(n)) return;  // the old players ignore such writes
      field = n;
      c.locked |= lock;
    };
    if (ieq(name, "_x")) return numeric(t.x, kLockX);
    if (ieq(name, "_y")) return numeric(t.y, kLockY);
    if (ieq(name, "_xscale")) return numeric(t.xscale, kLockXScale);
    if (ieq(name, "_yscale")) return numeric(t.yscale, kLockYScale);
    if (ieq(name, "_rotation")) {
      double n = v.num();
      if (!std::isfinite(n)) return;  // no angle to take; the old one stays
      // Brings the angle into -180 to 180: 270 becomes -90, and -450 is first cut to -90 and then
      // kept.
      n = std::fmod(n, 360.0);
      if (n > 180) n -= 360;
      if (n < -180) n += 360;
      t.rotation = n;
      c.locked |= kLockRot;
      return;
    }
    if (ieq(name, "_alpha")) return numeric(t.alpha, kLockAlpha);
    if (ieq(name, "_visible")) {
      // Text is judged by its numeric value, so "0" and text that is not a number both hide the
      // clip. Other values go by truthy().
      t.visible = v.isText() ? v.num() != 0 && !std::isnan(v.num()) : v.truthy();
      c.locked |= kLockVis;
      return;
    }
    if (ieq(name, "_width") || ieq(name, "_height")) {
      bool w = ieq(name, "_width");
      Rect r;
      // Measures the content unrotated at 100 percent scale, so the new scale does not depend on
      // the current one. Content 50 wide set to a width of 75 gets an xscale of 150.
      c.boundsIn(Matrix::fromTransform(0, 0, 100, 100, 0), r);
      double base = w ? r.width() : r.height();
      double n = v.num();
      // Content without extent cannot be scaled to a size, and dividing by it would be
      // meaningless, so the write is dropped without locking.
      if (base <= 0 || std::isnan(n)) return;
      if (w) {
        t.xscale = n / base * 100;
        c.locked |= kLockXScale;
      } else {
        t.yscale = n / base * 100;
        c.locked |= kLockYScale;
      }
      return;
    }
    if (ieq(name, "_quality")) return c.player->setQuality(v.str());
    if (ieq(name, "_name")) {
      if (c.parent) {
        // A sibling may have taken over this name in the index, so the entry is erased only if it
        // still points to this clip.
        if (c.parent->byName.slot(c.folded) == &c) c.parent->byName.erase(c.folded);
        c.name = v.str();
        c.folded = foldCase(c.name);
        c.parent->byName.slot(c.folded) = &c;
      }
      return;
    }
  }
  if (c.sym->kind == SymbolKind::Text && ieq(name, "text")) {
    if (!c.sym->var.empty() && c.parent)
      Ref(c.parent).setPath(c.sym->var, v);
    else
      c.text = v.str();
    return;
  }
  // Only an undefined value clears the per-frame function. Other values are stored as an ordinary
  // variable, and functions are installed through setOnEnterFrame().
  if (ieq(name, "onEnterFrame") && v.isUndefined()) {
    c.onEnterFrame = nullptr;
    return;
  }
  c.vars.set(name, std::move(v));
}

void Ref::unset(std::string_view name) const {
  if (valid()) c_->vars.erase(name);
}

// --- Ref: timeline -------------------------------------------------------------

void Ref::play() const {
  if (valid()) c_->playing = true;
}
void Ref::stop() const {
  if (valid()) c_->playing = false;
}
void Ref::gotoAndStop(int f) const {
  if (valid()) c_->player->gotoFrame(*c_, f, false);
}
void Ref::gotoAndPlay(int f) const {
  if (valid()) c_->player->gotoFrame(*c_, f, true);
}
void Ref::gotoAndStop(std::string_view l) const {
  if (valid()) c_->player->gotoLabel(*c_, l, false);
}
void Ref::gotoAndPlay(std::string_view l) const {
  if (valid()) c_->player->gotoLabel(*c_, l, true);
}
void Ref::nextFrame() const {
  // On the last frame there is nowhere to go, so the clip only stops playing. prevFrame() does the
  // same on frame 1.
  if (valid() && c_->frame < c_->sym->frames)
    c_->player->gotoFrame(*c_, c_->frame + 1, false);
  else if (valid())
    c_->playing = false;
}
void Ref::prevFrame() const {
  if (valid() && c_->frame > 1)
    c_->player->gotoFrame(*c_, c_->frame - 1, false);
  else if (valid())
    c_->playing = false;
}
// Frames count from 1, so 0 tells the caller that the clip is missing.
int Ref::currentFrame() const { return valid() ? c_->frame : 0; }
int Ref::totalFrames() const { return valid() ? c_->sym->frames : 0; }
bool Ref::isPlaying() const { return valid() && c_->playing; }
void Ref::foresee(int f) const {
  // Clamping to the symbol's frame count keeps the hint within the timeline, and a negative frame
  // becomes 0, which means none.
  if (valid()) c_->foreseen = std::clamp(f, 0, c_->sym->frames);
}

// --- Ref: display list -------------------------------------------------------------

Ref Ref::duplicate(std::string_view name, int depth) const {
  if (!valid()) return {};
  return Ref(c_->player->duplicate(*c_, name, depth));
}
void Ref::remove() const {
  if (valid()) c_->player->remove(*c_);
}
Ref Ref::attach(std::string_view linkage, std::string_view name, int depth) const {
  if (!valid()) return {};
  const Symbol* s = c_->player->library().byLinkage(std::string(linkage));
  // An unknown linkage name gives an empty handle, and the player is not asked to attach anything.
  if (!s) return {};
  return Ref(c_->player->attach(*c_, *s, name, depth));
}
Ref Ref::createEmpty(std::string_view name, int depth) const {
  if (!valid()) return {};
  return Ref(c_->player->attach(*c_, c_->player->library().get(Library::kEmptySymbol), name, depth));
}
void Ref::loadMovie(std::string_view file) const {
  if (valid()) c_->player->loadMovie(*c_, file);
}
void Ref::setOnEnterFrame(Script s) const {
  if (valid()) c_->onEnterFrame = std::move(s);
}
void Ref::setRGB(uint32_t rgb) const {
  // Masking to 24 bits keeps the stored value from being negative, so no colour can collide with
  // -1, the mark for no tint.
  if (valid()) c_->tint = static_cast<int32_t>(rgb & 0xffffff);
}

// --- Ref: geometry -------------------------------------------------------------

Rect Ref::globalBounds() const {
  Rect r;
  if (valid()) c_->boundsIn(c_->globalMatrix(), r);
  return r;
}

Rect Ref::bounds(const Ref& target) const {
  Rect r;
  if (!valid()) return r;
  Matrix toTarget = target.valid() ? target.raw()->globalMatrix().inverse() : Matrix{};
  // Read right to left: the clip's coordinates go to the stage, then through the inverse into the
  // target's space.
  c_->boundsIn(toTarget * c_->globalMatrix(), r);
  return r;
}

// Compares the two stage-aligned boxes, not the drawn shapes, so rotated or hollow clips can hit
// where nothing is drawn.
bool Ref::hitTest(const Ref& other) const {
  if (!valid() || !other.valid()) return false;
  return globalBounds().overlaps(other.globalBounds());
}

// The path starts from this clip, and one that leads nowhere counts as no hit.
bool Ref::hitTest(std::string_view path) const { return hitTest(find(path)); }

bool Ref::hitTestPoint(double x, double y) const { return globalBounds().contains(x, y); }

double Ref::xmouse() const {
  if (!valid()) return 0;
  double x, y;
  // The pointer is mapped back through the inverse of the global matrix, so the result is in the
  // clip's own coordinates and changes when the clip or a parent moves, even if the pointer rests.
  c_->globalMatrix().inverse().apply(c_->player->pointerX(), c_->player->pointerY(), x, y);
  return x;
}
double Ref::ymouse() const {
  if (!valid()) return 0;
  double x, y;
  c_->globalMatrix().inverse().apply(c_->player->pointerX(), c_->player->pointerY(), x, y);
  return y;
}

}  // namespace rt
