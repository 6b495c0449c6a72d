// The two save records: the last stage completed ("quonel", field a) and
// the score ("quonel2", field b), both kept as texts.
#include <string>

#include "game/flow.h"
#include "game/names.h"
#include "runtime/player.h"

namespace game {

namespace {

struct Slot {
  Var<Function> function;  // the main timeline's function that writes it
  Var<rt::Record> holder;  // root variable keeping the record object
  const char* record;      // the record's own name
  const char* field;       // the field of the record's data
  Inst input;              // hidden text field of the load screen
};

const Slot kSlots[] = {
    {var::kSaveLevel, {"so"}, "quonel", "a", inst::kLevelField},
    {var::kSaveScore, {"so2"}, "quonel2", "b", inst::kScoreField},
};

std::shared_ptr<rt::Record> open(const rt::Ref& root, const Slot& s) {
  auto rec = root.player().sharedObject(s.record);
  s.holder.set(root, rec);
  return rec;
}

}  // namespace

void defineSaveFunctions(const rt::Ref& root) {
  for (const Slot& s : kSlots)
    defineFunction(root, s.function, [&s](rt::Ref self) {
      auto rec = open(self, s);
      rec->data.set(s.field, rt::Value(prop::kText.of(findPart(self, s.input))));
      // A record that cannot be written goes unnoticed, as the player
      // expects nothing from it.
      (void)rec->flush();
    });
}

void readRecords(const rt::Ref& root) {
  for (const Slot& s : kSlots) {
    auto rec = open(root, s);
    // A record never written, or one that cannot be read, gives "".
    prop::kText.set(findPart(root, s.input), rec->data.get(s.field).str());
  }
}

}  // namespace game
