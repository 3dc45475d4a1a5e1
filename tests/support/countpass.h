// A long list's count and sums, read after its first screen, run to their end one step at a
// time as the event loop runs them.
#pragma once
#include "widgets/listmodel.h"

namespace countpass {

// Steps the pass of the model's current load to its end; how many steps it took.
inline int steps(ListModel &model)
{
    int steps = 1;
    while (!model.finishTotalsStep(model.generation()))
        ++steps;
    return steps;
}

}
