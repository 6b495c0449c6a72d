#include "runtime/player.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

namespace rt {

namespace {
// Timeline placements sort below every depth a script asks for.
constexpr int64_t kTimelineBase = -(int64_t(1) << 40);
int64_t timelineKey(int depth) { return kTimelineBase + depth; }
}  // namespace

int NullAudio::playMusic(const std::string& path, bool& ok) {
  struct stat st;
  ok = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  return ok ? next_++ : -1;
}

// --- Sound and Record objects ------------------------------------------------

void Sound::start(double offset, int loops) {
  if (linkage_.empty()) return;
  if (p_->hasTrace()) p_->traceEvent("sound start " + linkage_);
  int v = p_->audio().start(linkage_, offset, loops < 1 ? 1 : loops);
  if (v >= 0) {
    if (voices_.size() > 16) voices_.erase(voices_.begin());
    voices_.push_back(v);
  }
}

void Sound::stop() {
  waiting_ = false;
  for (int v : voices_) p_->audio().stop(v);
  voices_.clear();
}

bool Record::flush() {
  if (p_->hasTrace())
    data.forEach([&](const std::string& k, const Value& v) {
      std::string shown = v.isText() ? "\"" + v.text() + "\"" : v.isUndefined() ? "undefined" : v.str();
      p_->traceEvent("record write " + name_ + " " + k + " " + shown);
    });
  return p_->flushRecord(name_, data);
}

// --- Player --------------------------------------------------------------------

// Scripts run inside one of these; the music they queued starts when the
// outermost one ends.
struct Player::ScriptScope {
  Player& p;
  explicit ScriptScope(Player& player) : p(player) { ++p.scriptDepth_; }
  ~ScriptScope() {
    if (--p.scriptDepth_ == 0) p.startQueuedMusic();
  }
  ScriptScope(const ScriptScope&) = delete;
  ScriptScope& operator=(const ScriptScope&) = delete;
};

Player::Player(const Library& lib, PlayerOptions opts)
    : lib_(lib),
      opts_(std::move(opts)),
      audio_(opts_.audio ? opts_.audio : &nullAudio_),
      host_(opts_.host ? opts_.host : &nullHost_),
      records_(opts_.dataDir),
      rng_(opts_.seed) {}

Player::~Player() {
  commitRecords();
  // Break parent/child cycles held through handlers capturing refs.
  for (auto& c : order_) {
    c->onEnterFrame = nullptr;
    c->handlers = Handlers{};
  }
  timers_.clear();
}

void Player::traceEvent(const std::string& line) {
  if (opts_.trace) opts_.trace(line);
}

void Player::start() {
  if (root_) return;
  ScriptScope scope(*this);
  std::vector<ClipPtr> batch;
  collecting_ = &batch;
  root_ = instantiate(lib_.get(opts_.rootSymbol), nullptr, "_root", 0, 0, -1, Transform{}, Handlers{});
  collecting_ = nullptr;
  traceEvent("frame 1");
  initBatch(batch);
  commitRecords();
}

bool Player::flushRecord(const std::string& name, const VarMap& data) { return records_.stage(name, data); }

void Player::commitRecords() {
  if (!records_.hasStaged()) return;
  std::string why;
  if (records_.commit(&why)) {
    host_->recordsSaved();
    return;
  }
  std::cerr << "murkvale: a save was lost: " << why << "\n";
  traceEvent("record failed " + why);
}

ClipPtr Player::instantiate(const Symbol& sym, Clip* parent, std::string_view name, int depth, int64_t key,
                            int placement, const Transform& tf, const Handlers& h) {
  auto c = std::make_shared<Clip>();
  c->sym = &sym;
  c->player = this;
  c->parent = parent;
  c->name = std::string(name);
  c->folded = foldCase(name);
  c->depth = depth;
  c->key = key;
  c->placement = placement;
  c->tf = tf;
  c->handlers = h;
  c->text = sym.text;
  c->serial = ++serial_;
  c->bornCycle = cycle_;
  if (parent) {
    auto it = parent->childAt(key);
    if (it != parent->children.end()) remove(*it->second);
    parent->putChild(key, c);
    if (!c->folded.empty()) {
      auto& slot = parent->byName.slot(c->folded);
      if (!slot || slot->depth > depth || slot->removed()) slot = c.get();
    }
  }
  if (sym.kind == SymbolKind::Movie) {
    order_.push_back(c);
    if (collecting_) collecting_->push_back(c);
    buildChildren(*c);
  }
  return c;
}

void Player::buildChildren(Clip& c) {
  const auto& ps = c.sym->placements;
  for (int i : c.sym->placementsByDepth()) {
    const Placement& p = ps[i];
    if (!p.contains(c.frame)) continue;
    instantiate(lib_.get(p.symbol), &c, p.name, p.depth, timelineKey(p.depth), i, p.at(c.frame), p.handlers);
  }
}

void Player::detach(Clip& c) {
  if (!c.parent) return;
  Clip* p = c.parent;
  auto it = p->childAt(c.key);
  if (it != p->children.end() && it->second.get() == &c) p->children.erase(it);
  Clip** n = p->byName.find(c.folded);
  if (n && *n == &c) {
    p->byName.erase(c.folded);
    // Another child of the same name becomes reachable.
    for (auto& [k, ch] : p->children)
      if (ch->folded == c.folded && !ch->removed()) {
        p->byName.slot(c.folded) = ch.get();
        break;
      }
  }
}

void Player::markRemoved(Clip& c) {
  c.isRemoved = true;
  ++removedSince_;
  c.musicQueued = false;
  if (c.musicVoice >= 0) {
    audio_->stop(c.musicVoice);
    c.musicVoice = -1;
  }
  for (auto& [k, ch] : c.children) markRemoved(*ch);
}

void Player::remove(Clip& c) {
  if (c.removed() || !c.parent) return;  // the main timeline stays
  ClipPtr keep = c.shared_from_this();
  detach(c);
  markRemoved(c);
}

// Brings the timeline-placed children in line with the clip's current frame:
// a placement that spans the old and the new frame keeps its instance.
void Player::syncChildren(Clip& c) {
  const auto& ps = c.sym->placements;
  if (ps.empty()) return;
  bool anyLeaving = false;
  for (auto& [k, ch] : c.children)
    if (ch->placement >= 0 && !ps[ch->placement].contains(c.frame)) anyLeaving = true;
  if (anyLeaving) {
    std::vector<Clip*> leaving;
    for (auto& [k, ch] : c.children)
      if (ch->placement >= 0 && !ps[ch->placement].contains(c.frame)) leaving.push_back(ch.get());
    for (Clip* ch : leaving) remove(*ch);
  }
  for (int i : c.sym->placementsByDepth()) {
    const Placement& p = ps[i];
    if (!p.contains(c.frame)) continue;
    auto it = c.childAt(timelineKey(p.depth));
    if (it != c.children.end() && it->second->placement == i) {
      Clip& ch = *it->second;
      if (!p.keys.empty()) {
        Transform t = p.at(c.frame);
        if (!(ch.locked & kLockX)) ch.tf.x = t.x;
        if (!(ch.locked & kLockY)) ch.tf.y = t.y;
        if (!(ch.locked & kLockXScale)) ch.tf.xscale = t.xscale;
        if (!(ch.locked & kLockYScale)) ch.tf.yscale = t.yscale;
        if (!(ch.locked & kLockRot)) ch.tf.rotation = t.rotation;
        if (!(ch.locked & kLockAlpha)) ch.tf.alpha = t.alpha;
      }
      continue;
    }
    instantiate(lib_.get(p.symbol), &c, p.name, p.depth, timelineKey(p.depth), i, p.at(c.frame), p.handlers);
  }
}

void Player::setFrame(Clip& c, int frame) {
  c.frame = frame;
  if (frame == c.foreseen) c.foreseen = 0;
  if (&c == root_.get()) traceEvent("frame " + std::to_string(frame));
  syncChildren(c);
}

void Player::runFrameScripts(Clip& c, int frame) {
  auto it = c.sym->scripts.find(frame);
  if (it == c.sym->scripts.end()) return;
  Ref self(&c);
  for (const Script& s : it->second) {
    if (c.removed() || c.frame != frame) return;  // a script moved it on
    s(self);
  }
}

// New instances first run the script of the frame they show (parents before
// children, as they were created), then their load handlers.
void Player::initBatch(std::vector<ClipPtr>& batch) {
  for (auto& c : batch)
    if (!c->removed()) runFrameScripts(*c, c->frame);
  for (auto& c : batch)
    if (!c->removed() && c->handlers.load) c->handlers.load(Ref(c));
}

void Player::gotoFrame(Clip& c, int frame, bool play) {
  if (c.removed()) return;
  ScriptScope scope(*this);
  frame = std::clamp(frame, 1, c.sym->frames);
  c.playing = play;
  if (frame == c.frame) return;  // the frame already shown runs nothing
  std::vector<ClipPtr> batch;
  auto* outer = collecting_;
  collecting_ = &batch;
  setFrame(c, frame);
  collecting_ = outer;
  // The frame's own script runs before its new children's first frames,
  // and those children already exist when it runs.
  runFrameScripts(c, frame);
  initBatch(batch);
}

void Player::gotoLabel(Clip& c, std::string_view label, bool play) {
  int f = c.sym->frameOfLabel(std::string(label));
  if (f == 0) {
    // A frame number written as text ("3") is a number.
    double n = parseNumber(label);
    if (std::isnan(n)) return;
    f = toInt(n);
  }
  gotoFrame(c, f, play);
}

ClipPtr Player::duplicate(Clip& src, std::string_view name, int depth) {
  if (!src.parent || src.removed()) return nullptr;
  std::vector<ClipPtr> batch;
  auto* outer = collecting_;
  collecting_ = &batch;
  ClipPtr c = instantiate(*src.sym, src.parent, name, depth, depth, -1, src.tf, src.handlers);
  c->tint = src.tint;
  collecting_ = outer;
  initBatch(batch);
  return c->removed() ? nullptr : c;
}

ClipPtr Player::attach(Clip& parent, const Symbol& sym, std::string_view name, int depth) {
  if (parent.removed()) return nullptr;
  std::vector<ClipPtr> batch;
  auto* outer = collecting_;
  collecting_ = &batch;
  ClipPtr c = instantiate(sym, &parent, name, depth, depth, -1, Transform{}, Handlers{});
  collecting_ = outer;
  initBatch(batch);
  return c->removed() ? nullptr : c;
}

void Player::loadMovie(Clip& c, std::string_view file) {
  if (c.musicVoice >= 0) {
    audio_->stop(c.musicVoice);
    c.musicVoice = -1;
  }
  if (scriptDepth_ > 0) {
    if (!c.musicQueued) queuedLoads_.push_back(c.shared_from_this());
    c.musicQueued = true;
    c.queuedMusic = std::string(file);
    return;
  }
  startLoadedMusic(c, std::string(file));
}

void Player::startLoadedMusic(Clip& c, const std::string& f) {
  // Only a plain file name beside the program: nothing a script passes can
  // reach elsewhere.
  const bool plain =
      !f.empty() && f.find('/') == std::string::npos && f.find('\\') == std::string::npos && f != "." && f != "..";
  bool ok = false;
  int voice = -1;
  if (plain) voice = audio_->playMusic((opts_.musicDir.empty() ? "." : opts_.musicDir) + "/" + f, ok);
  traceEvent("music load " + f + (ok ? " ok" : " missing"));
  if (ok) {
    c.musicVoice = voice;
    traceEvent("sound start " + f);
  }
}

// --- the frame cycle ---------------------------------------------------------------

void Player::advance(Clip& c, std::vector<std::pair<Clip*, int>>& entered) {
  if (c.removed()) return;
  if (c.playing && c.bornCycle != cycle_ && c.sym->frames > 1) {
    int next = c.frame < c.sym->frames ? c.frame + 1 : 1;
    std::vector<ClipPtr> batch;
    collecting_ = &batch;
    setFrame(c, next);
    collecting_ = nullptr;
    entered.emplace_back(&c, next);
    // Children this frame places queue their first frames right after it.
    for (auto& n : batch) entered.emplace_back(n.get(), n->frame);
  }
  // Children in depth order. No script runs in this phase, and advancing a
  // child changes only that child's own children, so the map is stable.
  for (auto& [k, ch] : c.children)
    if (ch->isMovie() && ch->bornCycle != cycle_) advance(*ch, entered);
}

void Player::startWithFrame(std::shared_ptr<Sound> s, double offset, int loops) {
  if (!s || s->linkage().empty()) return;
  if (scriptDepth_ == 0) {
    s->start(offset, loops);
    return;
  }
  s->waiting_ = true;
  queuedSounds_.push_back({std::move(s), offset, loops});
}

void Player::startQueuedMusic() {
  // Starting music runs no script, so nothing is queued while this runs.
  auto sounds = std::move(queuedSounds_);
  queuedSounds_.clear();
  for (QueuedSound& q : sounds)
    if (q.sound->waiting_) {
      q.sound->waiting_ = false;
      q.sound->start(q.offset, q.loops);
    }
  auto loads = std::move(queuedLoads_);
  queuedLoads_.clear();
  for (auto& w : loads) {
    ClipPtr c = w.lock();
    if (!c || c->removed() || !c->musicQueued) continue;
    c->musicQueued = false;
    startLoadedMusic(*c, c->queuedMusic);
  }
}

void Player::step() {
  if (!root_) start();
  ScriptScope scope(*this);
  ++cycle_;
  inStep_ = true;
  // 1. Every playing timeline advances one frame, wrapping to frame 1.
  // Plain pointers are safe here: a clip removed during the cycle stays in
  // order_ until compact() at its end.
  std::vector<std::pair<Clip*, int>> entered;
  entered.reserve(order_.size());
  advance(*root_, entered);
  // 2. Scripts of the frames just entered: a parent before the clips its new
  //    frame placed (which already exist), in the order they were entered.
  std::vector<Clip*> fresh;
  for (auto& [c, f] : entered) {
    if (c->bornCycle == cycle_ && c->placement >= 0) fresh.push_back(c);
    if (!c->removed()) runFrameScripts(*c, f);
  }
  // 3. Load handlers of the instances placed by step 1.
  for (auto& c : fresh)
    if (!c->removed() && c->handlers.load) c->handlers.load(Ref(c));
  // 4. Per-frame handlers from the newest instance to the oldest; the main
  //    timeline is the oldest, so its per-frame function runs last. Instances
  //    made in this cycle wait for the next one.
  const size_t n = order_.size();
  for (size_t i = n; i-- > 0;) {
    Clip* c = order_[i].get();
    if (c->removed() || c->bornCycle == cycle_) continue;
    if (!c->handlers.enterFrame && !c->onEnterFrame) continue;
    Ref self(order_[i]);  // keeps the clip alive even if a handler removes it
    if (c->handlers.enterFrame) c->handlers.enterFrame(self);
    if (!c->removed() && c->onEnterFrame) {
      Script fn = c->onEnterFrame;  // it may replace itself while it runs
      fn(self);
    }
  }
  inStep_ = false;
  // The interval timer fires between frames, on the game's clock.
  runTimers();
  compact();
  // Everything flushed since the last cycle, in one write.
  commitRecords();
}

void Player::compact() {
  if (removedSince_ < 64 && removedSince_ * 4 < order_.size()) return;
  order_.erase(std::remove_if(order_.begin(), order_.end(),
                              [](const ClipPtr& c) {
                                if (!c->removed()) return false;
                                // Handlers may capture refs; drop them so
                                // nothing keeps a removed clip alive.
                                c->onEnterFrame = nullptr;
                                c->handlers = Handlers{};
                                c->children.clear();
                                c->byName.clear();
                                return true;
                              }),
               order_.end());
  removedSince_ = 0;
}

// --- drawing -------------------------------------------------------------------------

void Player::draw(DrawSink& sink) {
  if (root_) drawClip(*root_, Matrix{}, sink, -1);
}

namespace {

// A transform a picture can be drawn with: finite, and within what still
// means something on a 550 x 450 stage. Anything beyond (a script's
// _xscale of 1e20, say) draws nothing rather than overflowing the renderer.
bool drawable(const Matrix& m) {
  constexpr double kScale = 1e5, kMove = 1e8;
  for (double v : {m.a, m.b, m.c, m.d})
    if (!(std::fabs(v) <= kScale)) return false;
  return std::fabs(m.tx) <= kMove && std::fabs(m.ty) <= kMove;
}

bool finite(const Matrix& m) {
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

void Player::drawClip(Clip& c, const Matrix& parentM, DrawSink& sink, int32_t tint) {
  // A tint colours the whole clip; an inner clip's own tint wins.
  if (c.tint >= 0) tint = c.tint;
  if (!c.tf.visible || c.removed()) return;
  Matrix m = parentM * c.localMatrix();
  // A huge clip may still hold children scaled back down; a transform that
  // is not finite never comes back.
  if (!finite(m) || (c.sym->kind != SymbolKind::Movie && !drawable(m))) return;
  const double alpha = std::clamp(c.tf.alpha, 0.0, 100.0) / 100.0;
  if (alpha <= 0 && !c.sym->blinks) return;
  const bool group = alpha < 1;
  if (group && !sink.beginGroup(alpha, c.sym->blinks)) return;
  switch (c.sym->kind) {
    case SymbolKind::Drawing: sink.drawArt(*c.sym, m, tint); break;
    case SymbolKind::Text: {
      std::string t = (!c.sym->var.empty() && c.parent) ? Ref(c.parent).getPath(c.sym->var).str() : c.text;
      sink.drawText(*c.sym, t, m);
      break;
    }
    case SymbolKind::Movie:
      for (auto& [k, ch] : c.children) drawClip(*ch, m, sink, tint);
      break;
  }
  if (group) sink.endGroup();
}

std::vector<Upcoming> Player::upcoming() const {
  std::vector<Upcoming> out;
  if (!root_) return out;
  std::vector<std::pair<const Clip*, Matrix>> foreseen;
  upcomingOf(*root_, Matrix{}, out, foreseen);
  // Foreseen jumps last: they come later than the next frame.
  const size_t next = out.size();
  for (auto& [c, m] : foreseen) placedOn(*c->sym, c->foreseen, c->frame, m, out, 0);
  for (size_t i = next; i < out.size(); ++i) out[i].foreseen = true;
  return out;
}

void Player::upcomingOf(const Clip& c, const Matrix& parentM, std::vector<Upcoming>& out,
                        std::vector<std::pair<const Clip*, Matrix>>& foreseen) const {
  if (!c.tf.visible || c.removed() || c.sym->kind != SymbolKind::Movie) return;
  const Matrix m = parentM * c.localMatrix();
  if (!finite(m)) return;
  const int next = c.frame % c.sym->frames + 1;
  // The main timeline mostly stands still on a screen until a script moves
  // it on to the next.
  const bool goesOn = c.sym->frames > 1 && (c.playing || &c == root_.get());
  if (goesOn) placedOn(*c.sym, next, c.frame, m, out, 0);
  if (c.foreseen > 0 && c.foreseen != c.frame && !(goesOn && c.foreseen == next)) foreseen.emplace_back(&c, m);
  for (auto& [k, ch] : c.children) upcomingOf(*ch, m, out, foreseen);
}

// The placements of s on `frame` that are not on `kept` too, and theirs on
// their first frame in turn.
void Player::placedOn(const Symbol& s, int frame, int kept, const Matrix& parentM, std::vector<Upcoming>& out,
                      int nesting) const {
  if (nesting > 32) return;  // a symbol placing itself
  for (int i : s.placementsByDepth()) {
    const Placement& p = s.placements[i];
    if (!p.contains(frame)) continue;
    const Symbol* sym = lib_.find(p.symbol);
    const Transform tf = p.at(frame);
    if (!sym || !tf.visible) continue;
    const Matrix m = parentM * tf.matrix();
    if (!finite(m) || (sym->kind != SymbolKind::Movie && !drawable(m))) continue;
    if (p.contains(kept)) {
      // One that stays, tweened to another size or angle (the portal's glow).
      const Transform was = p.at(kept);
      if (sym->kind == SymbolKind::Drawing && !p.keys.empty() &&
          (was.xscale != tf.xscale || was.yscale != tf.yscale || was.rotation != tf.rotation))
        out.push_back({sym, m, true});
      continue;
    }
    switch (sym->kind) {
      case SymbolKind::Drawing: out.push_back({sym, m}); break;
      case SymbolKind::Text:
        if (sym->var.empty()) out.push_back({sym, m});
        break;
      case SymbolKind::Movie: placedOn(*sym, 1, 0, m, out, nesting + 1); break;
    }
  }
}

// --- input ---------------------------------------------------------------------------

// Key handlers run newest first, like the per-frame walk, over a snapshot
// so that handlers adding or removing clips never break it.
void Player::dispatchKey(Script Handlers::*which) {
  std::vector<ClipPtr> snap;
  for (auto& c : order_)
    if (!c->removed() && c->handlers.*which) snap.push_back(c);
  for (auto it = snap.rbegin(); it != snap.rend(); ++it)
    if (!(*it)->removed()) ((*it)->handlers.*which)(Ref(*it));
}

void Player::keyDown(int code) {
  ScriptScope scope(*this);
  keys_.insert(code);
  lastKey_ = code;
  dispatchKey(&Handlers::keyDown);
}

void Player::keyUp(int code) {
  ScriptScope scope(*this);
  keys_.erase(code);
  lastKey_ = code;
  dispatchKey(&Handlers::keyUp);
}

// The topmost visible button under the pointer.
Clip* Player::buttonAt(Clip& c, double x, double y) const {
  if (c.removed() || !c.tf.visible || !c.isMovie()) return nullptr;
  if (c.handlers.isButton()) return Ref(&c).hitTestPoint(x, y) ? &c : nullptr;
  for (auto it = c.children.rbegin(); it != c.children.rend(); ++it)
    if (Clip* b = buttonAt(*it->second, x, y)) return b;
  return nullptr;
}

void Player::collectButtons(Clip& c, std::vector<Clip*>& out) const {
  if (c.removed() || !c.tf.visible || !c.isMovie()) return;
  if (c.handlers.press || c.handlers.release) {
    out.push_back(&c);
    return;
  }
  for (auto& [k, ch] : c.children) collectButtons(*ch, out);
}

std::vector<Rect> Player::buttons() const {
  std::vector<Rect> out;
  if (!root_) return out;
  std::vector<Clip*> all;
  collectButtons(*root_, all);
  for (Clip* c : all) {
    const Rect b = Ref(c).globalBounds();
    if (b.empty) continue;
    const double x = (b.xmin + b.xmax) / 2, y = (b.ymin + b.ymax) / 2;
    if (x < 0 || x > kStageW || y < 0 || y > kStageH || buttonAt(*root_, x, y) != c) continue;
    out.push_back(b);
  }
  return out;
}

void Player::mouseMove(double x, double y) {
  ScriptScope scope(*this);
  px_ = x;
  py_ = y;
  if (!root_) return;
  Clip* now = buttonAt(*root_, x, y);
  auto before = hovered_.lock();
  if (before && before->removed()) before = nullptr;
  if (before.get() == now) return;
  hovered_ = now ? now->shared_from_this() : nullptr;
  if (before && before->handlers.rollOut) before->handlers.rollOut(Ref(before));
  if (now && !now->removed() && now->handlers.rollOver) now->handlers.rollOver(Ref(now));
}

void Player::mouseDown() {
  ScriptScope scope(*this);
  pointerDown_ = true;
  if (!root_) return;
  Clip* b = buttonAt(*root_, px_, py_);
  pressed_ = b ? b->shared_from_this() : nullptr;
  if (b && b->handlers.press) b->handlers.press(Ref(b));
}

void Player::mouseUp() {
  ScriptScope scope(*this);
  pointerDown_ = false;
  auto b = pressed_.lock();
  pressed_.reset();
  if (b && !b->removed() && b->handlers.release && Ref(b).hitTestPoint(px_, py_)) b->handlers.release(Ref(b));
}

void Player::hideMouse() {
  if (!mouseHidden_) host_->hideMouse();
  mouseHidden_ = true;
}

// --- randomness, time, host ------------------------------------------------------------

// Our own mapping from the generator's raw 32-bit output, so that every
// library build gives the same game.
int Player::random(double n) {
  if (!(n >= 1)) return 0;
  uint64_t r = rng_();
  // Beyond 2^31 the result would not fit the int it is returned in.
  uint64_t k = uint64_t(std::floor(std::min(n, 2147483647.0)));
  return int((r * k) >> 32);
}

double Player::mathRandom() {
  uint64_t hi = rng_() >> 5, lo = rng_() >> 6;  // 53 random bits
  return double((hi << 26) | lo) / 9007199254740992.0;
}

int Player::setInterval(Script fn, Ref target, double ms) {
  int64_t period = std::max<int64_t>(1, int64_t(std::llround(ms * 3)));
  int64_t now = int64_t(cycle_) * 100;  // a frame is 100 thirds of a ms
  timers_.push_back(Timer{nextTimer_, std::move(fn), std::move(target), period, now + period});
  return nextTimer_++;
}

void Player::clearInterval(int id) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }),
                timers_.end());
}

void Player::runTimers() {
  int64_t now = int64_t(cycle_) * 100;
  for (size_t i = 0; i < timers_.size(); ++i) {
    // Copy: the callback may add or clear timers.
    int id = timers_[i].id;
    while (i < timers_.size() && timers_[i].id == id && timers_[i].nextThirds <= now) {
      timers_[i].nextThirds += timers_[i].periodThirds;
      Script fn = timers_[i].fn;
      Ref target = timers_[i].target;
      fn(target);
    }
  }
}

void Player::setQuality(const std::string& q) {
  std::string up = q;
  for (char& ch : up) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  if (up != "LOW" && up != "MEDIUM" && up != "HIGH" && up != "BEST") return;
  if (up == quality_) return;
  quality_ = up;
  traceEvent("quality " + up);
  host_->qualityChanged(up);
}

void Player::fscommand(const std::string& command, const std::string& arg) {
  std::string cmd = command;
  if (cmd.rfind("FSCommand:", 0) == 0) cmd = cmd.substr(10);
  traceEvent(arg.empty() ? "fscommand " + cmd : "fscommand " + cmd + " " + arg);
  host_->fscommand(cmd, arg);
}

void Player::stopAllSounds() {
  traceEvent("sound stopall");
  audio_->stopAll();
  // Loaded music is silenced too; its holder no longer owns a voice.
  for (auto& c : order_) c->musicVoice = -1;
}

std::shared_ptr<Record> Player::sharedObject(const std::string& name) {
  auto r = std::make_shared<Record>(this, name);
  r->data = records_.read(name);
  return r;
}

}  // namespace rt
