// Pick-ups: an item lying on a stage that the hero takes by walking into it.
// Each one applies its effect once, plays its sliding text with a chime and
// turns into three spinning sparkles. The variants differ only in their
// drawing, their effect, the text they play and the shape of their holder,
// so they are one table. The armor's glow `sexa` and the sliding texts are
// kinds of their own that the rows place beside the pick-ups.
#include <stdexcept>
#include <string>
#include <vector>

#include "game/kind.h"
#include "game/names.h"
#include "game/screens.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace stages {

namespace {

using namespace game;

constexpr const char* kSparkle = "stage.sparkle";

void addAmmo(rt::Ref root) { var::kAmmo.set(root, var::kAmmo.of(root) + 20); }
void fastBullets(rt::Ref root) { var::kBulletSpeed.set(root, 24); }
void fastWalk(rt::Ref root) { heroVar::kSpeed.set(find(root, inst::kHero), 12); }
void highJump(rt::Ref root) { heroVar::kJumpHeight.set(find(root, inst::kHero), 16); }
void refill(rt::Ref root) { find(root, inst::kLifeBar).gotoAndStop(1); }
void holdTime(rt::Ref root) {
  find(root, inst::kHoldTimer).play();
  find(root, inst::kHoldGlare).play();
}
void armor(rt::Ref root) {
  var::kArmor.set(root, true);
  find(root, inst::kShield).gotoAndStop(2);
}

// The two-frame items inside the holders other than `inst::kPickupItem`.
constexpr Inst kItemAlt{"ml2"};      // stage 4's bullet speed
constexpr Inst kArmorItem{"zarbe"};  // the armor's

struct Variant {
  const char* id;
  const char* art;  // under assets/art/items/
  Inst child;       // the two-frame item inside the holder; none: the holder is the item
  Inst message;     // the text clip it plays
  void (*effect)(rt::Ref root);
  bool armsAmmoEnd = false;  // taking it arms the death by an empty magazine
};

const Variant kVariants[] = {
    {"ammoPickup", "ammo", inst::kPickupItem, inst::kAmmoText, addAmmo},
    {"ammoPickupArmed", "ammo", inst::kPickupItem, inst::kAmmoText, addAmmo, true},
    {"bulletSpeedPickup", "bullet_speed", inst::kPickupItem, inst::kBulletSpeedText, fastBullets},
    {"bulletSpeedPickupAlt", "bullet_speed", kItemAlt, inst::kBulletSpeedTextAlt, fastBullets},
    {"moveSpeedPickup", "move_speed", inst::kPickupItem, inst::kMoveSpeedText, fastWalk},
    {"moveSpeedPickupBare", "move_speed", {nullptr}, inst::kMoveSpeedTextAlt, fastWalk},
    {"healthPickup", "health", inst::kPickupItem, inst::kHealthText, refill},
    {"jumpPickup", "jump", inst::kPickupItem, inst::kJumpText, highJump},
    {"armorPickup", "armor", kArmorItem, inst::kArmorText, armor},
    {"holdTimePickup", "hold_time", inst::kPickupItem, inst::kHoldTimeText, holdTime},
};

std::string itemSymbol(const Variant& v) { return std::string("items.") + v.id; }
std::string holderSymbol(const Variant& v) { return itemSymbol(v) + ".holder"; }

void buildVariant(rt::Library& lib, const Variant& v) {
  const std::string art = std::string("items.art.") + v.art;
  if (!lib.find(art)) lib.drawing(art, std::string("items/") + v.art);
  // Frame 1 the item, frame 2 its sparkles: the item and its box are gone,
  // so it is taken once.
  rt::Symbol& item = lib.clip(itemSymbol(v), 2);
  item.stopEveryFrame();
  item.place({.depth = 1, .symbol = art});
  const double at[3][2] = {{-14, -4}, {13, -6}, {0, 8}};
  for (int i = 0; i < 3; ++i)
    item.place({.depth = 2 + i, .symbol = kSparkle, .first = 2, .last = 2, .tf = {.x = at[i][0], .y = at[i][1]}});
  if (v.armsAmmoEnd) item.script(2, [](rt::Ref self) { var::kAmmoEndArmed.set(self.root(), true); });
  if (v.child.name) lib.clip(holderSymbol(v), 1).place({.depth = 1, .name = v.child.name, .symbol = itemSymbol(v)});
}

void build(rt::Library& lib) {
  for (const Variant& v : kVariants) buildVariant(lib, v);
}

const Variant& variant(std::string_view id) {
  for (const Variant& v : kVariants)
    if (id == v.id) return v;
  throw std::logic_error("no pick-up " + std::string(id));
}

rt::Handlers handlers(const Row& row, const Stage&) {
  const Variant* v = &variant(row.kind);
  rt::Handlers h;
  h.enterFrame = [v](rt::Ref self) {
    rt::Ref item = v->child.name ? findPart(self, v->child) : self;
    if (!item || item.currentFrame() != 1) return;
    rt::Ref root = self.root();
    if (!item.hitTest(find(root, inst::kHero))) return;
    v->effect(root);
    find(root, v->message).play();
    item.gotoAndStop(2);
  };
  return h;
}

Kind pickup(const char* id, const char* symbol) {
  return Kind{.id = id, .build = build, .symbol = symbol, .phase = Phase::Items, .handlers = handlers};
}

// Symbol names must outlive the kinds; they are spelt here as the build makes them.
constexpr const char* kPickups[][2] = {{"ammoPickup", "items.ammoPickup.holder"},
                                       {"ammoPickupArmed", "items.ammoPickupArmed.holder"},
                                       {"bulletSpeedPickup", "items.bulletSpeedPickup.holder"},
                                       {"bulletSpeedPickupAlt", "items.bulletSpeedPickupAlt.holder"},
                                       {"moveSpeedPickup", "items.moveSpeedPickup.holder"},
                                       {"moveSpeedPickupBare", "items.moveSpeedPickupBare"},
                                       {"healthPickup", "items.healthPickup.holder"},
                                       {"jumpPickup", "items.jumpPickup.holder"},
                                       {"armorPickup", "items.armorPickup.holder"},
                                       {"holdTimePickup", "items.holdTimePickup.holder"}};
std::vector<Kind> pickups() {
  std::vector<Kind> out;
  for (auto& [id, symbol] : kPickups) out.push_back(pickup(id, symbol));
  return out;
}
GAME_KINDS(pickups());

// The sliding texts: 54 frames, resting off the right edge on frame 1.
// play() chimes and slides the text in (to frame 10), lets it drift left
// (to 40) and sends it out to the left (to 54); it then wraps to frame 1.
struct Message {
  const char* id;
  const char* text;
  const char* figure;  // in a second font after the text; may be empty
};

const Message kMessages[] = {
    {"ammoText", "AMMO  X", "20"},
    {"bulletSpeedText", "BULLET  SPEED  X", "20"},
    {"moveSpeedText", "MOVE  SPEED  X", "2"},
    {"healthText", "HEALTH  ++", ""},
    {"armorText", "ARMOR  ++", ""},
    {"jumpText", "JUMP  X 2", ""},
    {"holdTimeText", "HOLD TIME ....", ""},
};

constexpr uint32_t kInk = 0xeaf5d0, kWarm = 0xffa63d;

std::string messageSymbol(const Message& m) { return std::string("items.") + m.id; }

void buildMessages(rt::Library& lib) {
  for (const Message& m : kMessages) {
    const std::string base = messageSymbol(m);
    // The text ends at the group's origin and the figure follows it.
    lib.text(base + ".text", rt::Rect::of(-240, 0, -12, 12), m.text, rt::textStyle(18, kInk, rt::Align::Right, true));
    rt::Symbol& group = lib.clip(base + ".group", 1);
    group.place({.depth = 1, .symbol = base + ".text"});
    if (*m.figure) {
      rt::TextStyle st = rt::textStyle(22, kWarm, rt::Align::Left, true);
      st.font = "DejaVu Serif";
      lib.text(base + ".figure", rt::Rect::of(6, 46, -14, 14), m.figure, st);
      group.place({.depth = 2, .symbol = base + ".figure"});
    }
    rt::Symbol& clip = lib.clip(base, 54);
    clip.script(1, [](rt::Ref self) { self.stop(); });
    clip.script(2, [](rt::Ref self) { startSound(self, kChimeSound); });
    clip.place({.depth = 1,
                .symbol = base + ".group",
                .last = 54,
                .keys = {{1, {.x = 260}}, {2, {.x = 260}}, {10, {.x = -200}}, {40, {.x = -250}}, {54, {.x = -900}}}});
  }
}

GAME_KIND(Kind{.id = "ammoText", .build = buildMessages, .symbol = "items.ammoText", .layer = Layer::Front});
GAME_KIND(Kind{
    .id = "bulletSpeedText", .build = buildMessages, .symbol = "items.bulletSpeedText", .layer = Layer::Front});
GAME_KIND(Kind{.id = "moveSpeedText", .build = buildMessages, .symbol = "items.moveSpeedText", .layer = Layer::Front});
GAME_KIND(Kind{.id = "healthText", .build = buildMessages, .symbol = "items.healthText", .layer = Layer::Front});
GAME_KIND(Kind{.id = "armorText", .build = buildMessages, .symbol = "items.armorText", .layer = Layer::Front});
GAME_KIND(Kind{.id = "jumpText", .build = buildMessages, .symbol = "items.jumpText", .layer = Layer::Front});
GAME_KIND(Kind{.id = "holdTimeText", .build = buildMessages, .symbol = "items.holdTimeText", .layer = Layer::Front});

// The armor's glow: frame 1 empty, and entering it takes the armor off (so
// it is off when the stage starts); frame 2 shows the glow, which plays 275
// frames and then sends its holder back to frame 1. It follows the hero.
constexpr int kGlowFrames = 276;

void buildShield(rt::Library& lib) {
  lib.drawing("items.art.shield", "items/shield");
  rt::Symbol& glow = lib.clip("items.shieldGlow", kGlowFrames);
  glow.script(kGlowFrames, [](rt::Ref self) {
    self.stop();
    self.parent().gotoAndStop(1);
  });
  glow.place({.depth = 1,
              .symbol = "items.art.shield",
              .last = kGlowFrames,
              .keys = {{1, {.alpha = 90}}, {kGlowFrames / 2, {.alpha = 60}}, {kGlowFrames, {.alpha = 90}}}});
  rt::Symbol& sexa = lib.clip("items.sexa", 2);
  sexa.stopEveryFrame();
  sexa.script(1, [](rt::Ref self) { var::kArmor.set(self.root(), false); });
  sexa.place({.depth = 1, .symbol = "items.shieldGlow", .first = 2, .last = 2});
}

rt::Handlers follow(const Row&, const Stage&) {
  rt::Handlers h;
  h.enterFrame = [](rt::Ref self) {
    rt::Ref hero = find(self.root(), inst::kHero);
    self.setX(hero.x());
    self.setY(hero.y());
  };
  return h;
}

GAME_KIND(Kind{
    .id = "shield", .build = buildShield, .symbol = "items.sexa", .phase = Phase::Items, .handlers = follow});

// Stage 5's hold: `zaman` plays 274 frames once its pick-up is taken. From
// its frame 2 it holds every drift, bounce and carrier speed of the stage
// at a crawl, every frame, so the walls' new draws cannot undo it; from
// frame 256 it sets them to fixed speeds again (not the stage's starting
// ones) while `final` is 1, and frame 259 clears `final`.
constexpr int kHoldFrames = 274, kRestoreFrame = 256, kRestoreEnds = 259;
constexpr Var<double> kHoldMode{"hold"};  // 1 crawling, 2 restoring

struct Speed {
  Var<double> var;
  double crawl, restored;
};
const Speed kSpeeds[] = {
    {var::kDriftAX, 0.1, 5},  {var::kDriftAY, 0.1, 4},   {var::kFrogBX, 0.1, 2},     {var::kFrogBY, 0.1, 2},
    {var::kFrogSX, 0.1, 1},   {var::kFrogSY, 0.1, 1},    {var::kDriftBX, 0.1, 3.5},  {var::kDriftBY, 0.1, 3.5},
    {var::kFrog3X, 0.1, 5.5}, {var::kFrog3Y, 0.1, 4},    {var::kFrog4X, -0.1, -5.5}, {var::kFrog4Y, 0.1, 6},
    {var::kWallDraw, 0.1, 9}, {var::kWallDrawX, 0.1, 8}, {var::kWallFall, 0.1, 4},   {var::kTurretUp, 0.1, 2.5},
    {var::kTurretDown, 0, 0},
};

void setSpeeds(rt::Ref root, bool crawl) {
  for (const Speed& s : kSpeeds) s.var.set(root, crawl ? s.crawl : s.restored);
  if (rt::Ref s = findPart(root, inst::kCarrierS)) {
    game::clipVar::kStep.set(s, crawl ? 0 : 2);
    game::clipVar::kStepBack.set(s, 0);
  }
}

void buildHold(rt::Library& lib) {
  rt::Symbol& zaman = lib.clip("items.zaman", kHoldFrames);
  zaman.script(1, [](rt::Ref self) { self.stop(); });
  zaman.script(2, [](rt::Ref self) { kHoldMode.set(self, 1); });
  zaman.script(kRestoreFrame, [](rt::Ref self) { kHoldMode.set(self, 2); });
  zaman.script(kRestoreEnds, [](rt::Ref self) { var::kHoldRestores.set(self.root(), false); });

  // The tint: frames 2 to 7 fade it in and it rests on 7; 8 to 11 fade it
  // out, 12 is empty and the clip wraps to its empty frame 1.
  rt::Symbol& tint = lib.drawing("items.art.holdGlare", "items/hold_glare");
  tint.flash = true;
  rt::Symbol& nor = lib.clip("items.nor", 12);
  nor.script(1, [](rt::Ref self) { self.stop(); });
  nor.script(7, [](rt::Ref self) { self.stop(); });
  const double alpha[] = {31, 105, 171, 235, 148, 64, 31, 21, 11, 6};  // of 255, frames 2 to 11
  std::vector<rt::Keyframe> keys;
  for (int i = 0; i < 10; ++i) keys.push_back({2 + i, {.alpha = alpha[i] * 100 / 255}});
  nor.place({.depth = 1, .symbol = "items.art.holdGlare", .first = 2, .last = 11, .keys = keys});
}

rt::Handlers hold(const Row&, const Stage&) {
  rt::Handlers h;
  h.enterFrame = [](rt::Ref self) {
    rt::Ref root = self.root();
    const double mode = kHoldMode.of(self);
    if (mode == 1) setSpeeds(root, true);
    if (mode == 2 && var::kHoldRestores.of(root)) {
      setSpeeds(root, false);
      find(root, inst::kHoldGlare).play();
    }
  };
  return h;
}

// It runs ahead of the frogs and movers, so they crawl from the first
// frame of the hold; it shows nothing.
GAME_KIND(Kind{.id = "holdTimer",
               .build = buildHold,
               .symbol = "items.zaman",
               .phase = Phase::BeforeHero,
               .layer = Layer::Front,
               .handlers = hold});
GAME_KIND(Kind{.id = "holdGlare", .build = buildHold, .symbol = "items.nor", .layer = Layer::Front});

}  // namespace

}  // namespace stages
