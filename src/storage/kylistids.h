#ifndef KYLISTIDS_H
#define KYLISTIDS_H

#include <QLatin1String>

// The fixed list identifiers. Any other list id is the uid of a project or a context.
// They are stored in the database (fixed project rows, super_uid of trashed tasks) and
// exchanged with sync partners, so their texts never change.
namespace KyListIds {

// Fixed project rows.
inline constexpr QLatin1String Inbox("GLOBAL INBOX");
inline constexpr QLatin1String Completed("GLOBAL COMPLETED");
inline constexpr QLatin1String Deleted("GLOBAL DELETED");

// Library headers.
inline constexpr QLatin1String Focus("INTERNAL FOCUS");
inline constexpr QLatin1String Projects("INTERNAL PROJECTS");
inline constexpr QLatin1String Contexts("INTERNAL CONTEXTS");
inline constexpr QLatin1String Archive("INTERNAL ARCHIVE");

// Review lists and the dashboard.
inline constexpr QLatin1String ProjectDashboard("INTERNAL PROJECT DASHBOARD");
inline constexpr QLatin1String ReviewNextSteps("INTERNAL REVIEW NEXT STEPS");
inline constexpr QLatin1String ReviewFlagged("INTERNAL REVIEW FLAGGED");
inline constexpr QLatin1String ReviewEverything("INTERNAL REVIEW EVERYTHING");
inline constexpr QLatin1String ReviewOverdue("INTERNAL REVIEW OVERDUE");
inline constexpr QLatin1String ReviewToday("INTERNAL REVIEW TODAY");
inline constexpr QLatin1String ReviewTomorrow("INTERNAL REVIEW TOMORROW");
inline constexpr QLatin1String ReviewThisWeek("INTERNAL REVIEW THIS WEEK");
inline constexpr QLatin1String ReviewSomeday("INTERNAL REVIEW SOMEDAY");

// Scope bar filters: no narrowing; tasks without any context.
inline constexpr QLatin1String DisplayAll("INTERNAL DISPLAY ALL");
inline constexpr QLatin1String DisplayNone("INTERNAL DISPLAY NONE");

// Prefixes: fixed project rows, every internal list, the review lists.
inline constexpr QLatin1String GlobalPrefix("GLOBAL");
inline constexpr QLatin1String InternalPrefix("INTERNAL");
inline constexpr QLatin1String ReviewPrefix("INTERNAL REVIEW");

} // namespace KyListIds

#endif // KYLISTIDS_H
