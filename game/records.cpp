// The two save records: the last stage completed ("quonel", field a) and
// the score ("quonel2", field b), both kept as texts.
#include <string>

#include "game/flow.h"
#include "game/names.h"
#include "runtime/player.h"

namespace game {

namespace {

struct Slot {
  const char* function;  // the main timeline's function that writes it
  const char* holder;    // root variable keeping the record object
  const char* record;
  const char* field;
  const char* input;  // hidden text field of the load screen
};

const Slot kSlots[] = {
    {"savei", "so", "quonel", "a", "inp"},
    {"saveii", "so2", "quonel2", "b", "inp2"},
};

std::shared_ptr<rt::Record> open(const rt::Ref& root, const Slot& s) {
  auto rec = root.player().sharedObject(s.record);
  root.set(s.holder, rt::Value(std::shared_ptr<rt::Object>(rec)));
  return rec;
}

}  // namespace

void defineSaveFunctions(const rt::Ref& root) {
  for (const Slot& s : kSlots)
    defineFunction(root, s.function, [&s](rt::Ref self) {
      auto rec = open(self, s);
      rec->data.set(s.field, rt::Value(self.find(s.input).get(game::prop::kText).str()));
      // A record that cannot be written goes unnoticed, as the player
      // expects nothing from it.
      (void)rec->flush();
    });
}

void readRecords(const rt::Ref& root) {
  for (const Slot& s : kSlots) {
    auto rec = open(root, s);
    // A record never written, or one that cannot be read, gives "".
    root.find(s.input).set(game::prop::kText, rec->data.get(s.field).str());
  }
}

}  // namespace game
