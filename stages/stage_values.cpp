#include "stages/stage_values.h"

#include <array>
#include <cmath>
#include <limits>

#include "game/timeline.h"

namespace stages {

namespace {

// Column order of every row: the stage frames in play order, the flight
// after stage 6's first part.
constexpr auto kFrames = game::kStageFrames;
// A stage that leaves a variable as it was.
constexpr double k_ = std::numeric_limits<double>::quiet_NaN();

struct Row {
  const char* var;  // a root variable, or a path from the main timeline
  std::array<double, 8> v;
};

// The play state shared with the screen flow (nok, gog, poyan, amin, ...)
// is set by the flow's own entry table; these are the stage's own numbers.
// One column a stage, aligned by hand.
// clang-format off
const Row kRows[] = {
    //                 1     2     3     4     5     6    6b     7
    {"enemy",       {   2,    6,    5,    7,    7,    4,  k_,   k_}},
    {"shoot",       {  17,   11,   11,   18,   16,   27,  k_,   40}},
    // Stage 1's bullet flies at a fixed speed of its own.
    {"speedbb",     {  k_,   15,   16,   16,   18,   18,  k_,   15}},
    {"tekan3",      {   0,    0,    0,    0,    0,   k_,   0,    0}},
    {"mokhx",       {   5,    5,   k_,    5,    1,    5,  k_,   k_}},
    {"mokhy",       {   4,    4,   k_,    4,    2,    4,  k_,   k_}},
    {"mokhx2",      {  k_,    5,    6,    5,    3,   k_,  k_,   k_}},
    {"mokhy2",      {  k_,    3,    4,    3,    2,   k_,  k_,   k_}},
    {"gho1",        {  k_,    5,  3.5,  3.5,  3.5,   k_,  k_,   k_}},
    {"gho2",        {  k_,  3.5,  3.5,  3.5,  3.5,   k_,  k_,   k_}},
    {"m1",          {  k_,   k_,    5,    5,    5,   k_,  k_,   k_}},
    {"m2",          {  k_,   k_,    4,    4,    4,   k_,  k_,   k_}},
    {"se1",         {  k_,   k_,  5.5,  5.5,  5.5,   k_,  k_,   k_}},
    {"se2",         {  k_,   k_,    4,    4,    4,   k_,  k_,   k_}},
    {"se3",         {  k_,   k_, -5.5, -5.5, -5.5,   k_,  k_,   k_}},
    {"se4",         {  k_,   k_,    6,    6,    6,   k_,  k_,   k_}},
    {"are",         {  k_,   k_,    0,    0,    0,   k_,  k_,   k_}},
    {"tolenx",      {  k_,    5,   k_,   k_,   k_,    5,  k_,   k_}},
    {"toleny",      {  k_,    4,   k_,   k_,   k_,    4,  k_,   k_}},
    {"vemo1",       {  k_,   k_,   k_,   k_,   k_,    5,  k_,   k_}},
    {"vemo2",       {  k_,   k_,   k_,   k_,   k_,    4,  k_,   k_}},
    {"savex",       {  k_,   k_,   k_,    0,   k_,    0,  k_,   k_}},
    {"savey",       {  k_,   k_,   k_,    0,   k_,    0,  k_,   k_}},
    {"orbitRate",   {  k_,   k_,   k_,   k_,   k_,    0,  k_,   k_}},
    {"boro",        {  k_,   k_,   k_,   k_,   k_,    0,  k_,   k_}},
    {"sorat",       {  k_,   k_,   k_,   k_,  2.5,   k_,  k_,   k_}},
    {"sorat2",      {  k_,   k_,   k_,   k_,    0,   k_,  k_,   k_}},
    {"mnf",         {  k_,   k_,   k_,   k_,    8,   k_,  k_,   k_}},
    {"mnfx",        {  k_,   k_,   k_,   k_,    8,   k_,  k_,   k_}},
    {"dr",          {  k_,   k_,   k_,   k_,    4,   k_,  k_,   k_}},
    {"final",       {  k_,   k_,   k_,   k_,    1,   k_,  k_,   k_}},
    {"sosana",      {  k_,   k_,   k_,   k_,   k_,   k_,   0,   k_}},
    {"speed",       {  k_,   k_,   k_,   k_,   k_,   k_,   0,   k_}},
    {"how",         {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    9}},
    {"q1",          {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    5}},
    {"q2",          {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    3}},
    {"q3",          {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    5}},
    {"q4",          {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    4}},
    {"q5",          {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    5}},
    {"q6",          {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    4}},
    {"q7",          {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    4}},
    {"q8",          {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    3}},
    {"q9",          {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    5}},
    {"q10",         {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    3}},
    {"q11",         {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    5}},
    {"q12",         {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    4}},
    {"q13",         {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    5}},
    {"q14",         {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    3}},
    {"q15",         {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    5}},
    {"q16",         {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    3}},
    // The boss waits until the start sequence lets it go.
    {"enem.speedx", {  k_,   k_,   k_,   k_,   k_,   k_,  k_,    0}},
};
// clang-format on

int column(int frame) {
  for (size_t i = 0; i < kFrames.size(); ++i)
    if (kFrames[i] == frame) return int(i);
  return -1;
}

}  // namespace

void applyStartValues(const rt::Ref& root, int frame) {
  int col = column(frame);
  if (col < 0) return;
  for (const Row& r : kRows)
    if (!std::isnan(r.v[col])) root.setPath(r.var, r.v[col]);
}

}  // namespace stages
