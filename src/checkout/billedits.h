// The edit of a stored bill in the checkout form changes its lines one by one, each at once.
// So that an edit cut off part-way (the program killed, the power gone) never leaves a bill
// whose header no longer matches its lines, the copy of the lines the form takes when it
// shows is stored in the database with the edit's first line change, in the same
// transaction; saving the edit or leaving it drops the copy, and at start every copy still
// stored puts its bill back as leaving the edit would (the lines get new ids).
#pragma once
#include "checkout/checkoutlines.h"

#include <QString>

namespace billedits {

// Before an edit shows the bill: a copy left stored from an edit that never ended puts the
// bill back first, and lines of the bill still pending under its header (left by an edit cut
// off before copies were stored) are dropped: they belong to no bill as settled, so they are
// neither shown in the edit nor issued by its save.
void prepareEdit(const QString &billNumber);

// Stores the copy of the bill's lines unless one is stored already; runs inside the caller's
// transaction when it has one (the edit's first line change).
void store(const QString &billNumber, const checkoutlines::Snapshot &snapshot);
// Whether a copy of the bill is stored.
bool isStored(const QString &billNumber);
// Drops the stored copy of the bill (the edit saved or left; the bill deleted).
void drop(const QString &billNumber);
// Drops every stored copy (a new accounting period empties the bills).
void dropAll();

// Puts the bill back from its stored copy (its current lines deleted, the copy's inserted in
// their order) and drops the copy, in one transaction; false when no copy is stored.
bool restore(const QString &billNumber);
// The start step: every bill whose copy is stored put back; how many.
int restoreInterrupted();

}
