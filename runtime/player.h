// The movie player: owns the display list, runs the frame cycle, delivers
// input and keeps the game's clock, random source, sounds and records.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/devices.h"
#include "runtime/records.h"
#include "runtime/symbol.h"

namespace rt {

class Player;

// A Sound object of the game: attach a linked sound, start it, stop it.
class Sound : public Object {
 public:
  explicit Sound(Player* p) : p_(p) {}
  void attachSound(const std::string& linkage) { linkage_ = linkage; }
  void start(double offsetSeconds = 0, int loops = 1);
  void stop();
  const std::string& linkage() const { return linkage_; }

 private:
  friend class Player;
  Player* p_;
  std::string linkage_;
  std::vector<int> voices_;
  bool waiting_ = false;  // queued by Player::startWithFrame, not yet started
};

// SharedObject.getLocal(name, "/"): its data and flush().
class Record : public Object {
 public:
  Record(Player* p, std::string name) : p_(p), name_(std::move(name)) {}
  VarMap data;
  bool flush();
  const std::string& name() const { return name_; }

 private:
  Player* p_;
  std::string name_;
};

struct PlayerOptions {
  std::string rootSymbol = "_root";
  uint32_t seed = 1;
  std::string dataDir;   // records; empty keeps them in memory only
  std::string musicDir;  // where loadMovie finds external music
  AudioDevice* audio = nullptr;
  HostDevice* host = nullptr;
  std::function<void(const std::string&)> trace;  // one event line, no "@F"
};

// A leaf the next frame will show, as its placements stand: a drawing or a
// text field showing its own text, with its full matrix into stage pixels.
struct Upcoming {
  const Symbol* symbol;
  Matrix matrix;
  // A drawing kept from the current frame that the next one tweens to
  // another size or angle; otherwise a new instance.
  bool kept = false;
  // On a frame a script foresaw, later than the next.
  bool foreseen = false;
};

class Player {
 public:
  static constexpr int kStageW = 550, kStageH = 450;
  static constexpr int kFps = 30;

  Player(const Library& lib, PlayerOptions opts);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Places the main timeline and runs its first frame's script and loads.
  void start();
  // One complete frame cycle (without drawing), then due timers.
  void step();
  void draw(DrawSink& sink);
  // What the next frame would add to the picture, as the placements stand
  // before any script has run, in drawing order: the instances made by the
  // main timeline's next frame (the next screen) and by the next frame of
  // each clip playing (the next picture of an explosion), not those kept
  // from the current frame, each at its first frame. A clip at its last
  // frame goes on to its first. A frame a script foresaw (Ref::foresee)
  // follows. A drawing that stays but is tweened to a new size or angle
  // comes as kept. Scripts may yet move, hide or skip them.
  std::vector<Upcoming> upcoming() const;

  // Input, delivered between frames. Coordinates are stage pixels.
  void keyDown(int code);
  void keyUp(int code);
  void mouseMove(double x, double y);
  void mouseDown();
  void mouseUp();

  Ref root() const { return Ref(root_); }
  const Library& library() const { return lib_; }
  uint64_t framesDone() const { return cycle_; }
  // Game milliseconds: every frame is exactly 1000/30 ms.
  double clockMs() const { return cycle_ * 1000.0 / kFps; }

  // --- what scripts call -------------------------------------------------
  bool keyIsDown(int code) const { return keys_.count(code) != 0; }
  int keyCode() const { return lastKey_; }
  void hideMouse();
  bool mouseHidden() const { return mouseHidden_; }
  double pointerX() const { return px_; }
  double pointerY() const { return py_; }
  bool pointerDown() const { return pointerDown_; }
  // The buttons a click could press now, by their boxes in stage pixels:
  // each on the stage and the one the pointer finds at its box's centre.
  std::vector<Rect> buttons() const;
  int random(double n);
  double mathRandom();
  int setInterval(Script fn, Ref target, double ms);
  void clearInterval(int id);
  const std::string& quality() const { return quality_; }
  void setQuality(const std::string& q);
  void fscommand(const std::string& command, const std::string& arg);
  void stopAllSounds();
  std::shared_ptr<Sound> newSound() { return std::make_shared<Sound>(this); }
  std::shared_ptr<Record> sharedObject(const std::string& name);

  // --- runtime internals used by Ref ----------------------------------------
  void gotoFrame(Clip& c, int frame, bool play);
  void gotoLabel(Clip& c, std::string_view label, bool play);
  ClipPtr duplicate(Clip& src, std::string_view name, int depth);
  ClipPtr attach(Clip& parent, const Symbol& sym, std::string_view name, int depth);
  void remove(Clip& c);
  // The file's music begins once the scripts of the running cycle have run,
  // as a loaded movie only plays once loaded.
  void loadMovie(Clip& c, std::string_view file);
  // Music that belongs to a frame: it begins once the scripts of the cycle
  // that entered the frame have run, so a stop of every sound in that cycle
  // (issued before or after the frame change) does not silence it.
  void startWithFrame(std::shared_ptr<Sound> s, double offsetSeconds, int loops);
  void traceEvent(const std::string& line);
  AudioDevice& audio() { return *audio_; }
  // A record's flush: kept until the end of the frame cycle, when every
  // record flushed in the cycle is written at once.
  bool flushRecord(const std::string& name, const VarMap& data);
  // Writes the records flushed since the last commit; a failure goes to
  // standard error and the trace, never to the game.
  void commitRecords();
  const RecordStore& records() const { return records_; }
  bool hasTrace() const { return static_cast<bool>(opts_.trace); }

 private:
  struct Timer {
    int id;
    Script fn;
    Ref target;
    int64_t periodThirds;  // in thirds of a millisecond, so frames are exact
    int64_t nextThirds;
  };

  ClipPtr instantiate(const Symbol& sym, Clip* parent, std::string_view name, int depth, int64_t key, int placement,
                      const Transform& tf, const Handlers& h);
  void buildChildren(Clip& c);
  void setFrame(Clip& c, int frame);
  void syncChildren(Clip& c);
  void runFrameScripts(Clip& c, int frame);
  void initBatch(std::vector<ClipPtr>& batch);
  void advance(Clip& c, std::vector<std::pair<Clip*, int>>& entered);
  void detach(Clip& c);
  void markRemoved(Clip& c);
  Clip* buttonAt(Clip& c, double x, double y) const;
  void collectButtons(Clip& c, std::vector<Clip*>& out) const;
  void dispatchKey(Script Handlers::*which);
  void drawClip(Clip& c, const Matrix& parentM, DrawSink& sink, int32_t tint);
  void upcomingOf(const Clip& c, const Matrix& parentM, std::vector<Upcoming>& out,
                  std::vector<std::pair<const Clip*, Matrix>>& foreseen) const;
  void placedOn(const Symbol& s, int frame, int kept, const Matrix& parentM, std::vector<Upcoming>& out,
                int nesting) const;
  void runTimers();
  void compact();
  void startLoadedMusic(Clip& c, const std::string& file);
  // Starts what the finished scripts queued, once no script is running.
  void startQueuedMusic();
  struct ScriptScope;

  struct QueuedSound {
    std::shared_ptr<Sound> sound;
    double offset;
    int loops;
  };
  std::vector<QueuedSound> queuedSounds_;
  std::vector<std::weak_ptr<Clip>> queuedLoads_;  // each holds its file in `queuedMusic`
  int scriptDepth_ = 0;

  const Library& lib_;
  PlayerOptions opts_;
  NullAudio nullAudio_;
  NullHost nullHost_;
  AudioDevice* audio_;
  HostDevice* host_;
  RecordStore records_;
  ClipPtr root_;
  std::vector<ClipPtr> order_;  // every movie clip in creation order
  std::vector<ClipPtr>* collecting_ = nullptr;
  uint64_t serial_ = 0;
  uint64_t cycle_ = 0;
  bool inStep_ = false;
  size_t removedSince_ = 0;

  std::set<int> keys_;
  int lastKey_ = 0;
  double px_ = 0, py_ = 0;
  bool pointerDown_ = false;
  bool mouseHidden_ = false;
  std::weak_ptr<Clip> hovered_, pressed_;

  std::mt19937 rng_;
  std::vector<Timer> timers_;
  int nextTimer_ = 1;
  std::string quality_ = "BEST";
};

// Clip symbol names are looked up once; a missing one is a programming error.
struct MissingSymbol : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace rt
