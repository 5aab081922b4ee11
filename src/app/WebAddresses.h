#pragma once
// The project's web addresses: the Help menu's two web items and the About window's link
// take them from here. An empty address hides its item.

namespace tarvik::web {

inline constexpr char kHomePage[] = "https://tarvik.example/";           // news and updates
inline constexpr char kIssueTracker[] = "https://tarvik.example/issues"; // questions and faults
inline constexpr char kHomePageCaption[] = "Tarvik Home Page (Updates)";
inline constexpr char kIssueTrackerCaption[] = "Tarvik Issue Tracker (Support)";

} // namespace tarvik::web
