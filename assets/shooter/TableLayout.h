#pragma once

#include <cstdint>

// Where the play window puts things, in scene pixels; the background is painted to fit.
namespace TableLayout {

constexpr int width = 800;
constexpr int height = 600;
constexpr int titleHeight = 30;
constexpr int boardLeft = 134;
constexpr int boardRight = 660;
constexpr int boardTop = 43;
constexpr int deadLine = 495;
constexpr int canvasLeft = 128;
constexpr int canvasRight = 666;
constexpr int canvasTop = 37;
constexpr int canvasBottom = 501;
constexpr int scoreLeft = 25;
constexpr int scoreRight = 102;
constexpr int scoreTop = 105;
constexpr std::uint32_t scoreField = 0xFFFCF4;
constexpr int trayLeft = 132;
constexpr int trayRight = 662;
constexpr int trayTop = 503;
constexpr int trayBottom = 597;
constexpr int previewX = 180;
constexpr int previewY = 540;
constexpr int misfireX = 210;
constexpr int misfireY = 540;
constexpr int misfirePitch = 30;
constexpr int misfireWidth = 24;

} // namespace TableLayout
