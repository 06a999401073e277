# Writes the Windows form table from the form description that the Qt window
# is built from, so that both windows come from one description.
#
#   cmake -DUI=form/diedre.ui -DOUT=<build>/form_table.h -P form_from_ui.cmake
#
# Read: the form's class, name, caption, outer size, designed place, font face
# and height; each control's name, kind, rectangle, text and background
# colour, in creation order; the tab order. Anything the table needs and the
# description lacks stops the build with the name of what is missing.
cmake_minimum_required(VERSION 3.25)

if(NOT UI OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DUI=<form.ui> -DOUT=<table.h> -P form_from_ui.cmake")
endif()
file(READ "${UI}" ui)
# ';' separates CMake list items; the description's own ones are kept aside.
string(REPLACE ";" "<semicolon/>" ui "${ui}")

function(ui_fail what)
  message(FATAL_ERROR "${UI}: ${what}")
endfunction()

# XML text to the body of a C++ wide literal.
function(wide_literal text out)
  string(REPLACE "<semicolon/>" ";" text "${text}")
  string(REPLACE "&lt;" "<" text "${text}")
  string(REPLACE "&gt;" ">" text "${text}")
  string(REPLACE "&quot;" "\"" text "${text}")
  string(REPLACE "&apos;" "'" text "${text}")
  string(REPLACE "&amp;" "&" text "${text}")
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "L\"${text}\"" PARENT_SCOPE)
endfunction()

# The value of a <property name="NAME"> holding one <TAG>value</TAG>.
function(property_value chunk name tag out)
  if(chunk MATCHES "<property name=\"${name}\"[^>]*><${tag}[^>]*>([^<]*)</${tag}>")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(property_rect chunk out)
  if(chunk MATCHES "<property name=\"geometry\"><rect><x>(-?[0-9]+)</x><y>(-?[0-9]+)</y><width>([0-9]+)</width><height>([0-9]+)</height></rect>")
    set(${out} "${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# --- The tab order -----------------------------------------------------------
string(REGEX MATCHALL "<tabstop>[^<]+</tabstop>" tabstops "${ui}")
set(tab_names)
foreach(stop IN LISTS tabstops)
  string(REGEX REPLACE "</?tabstop>" "" stop "${stop}")
  list(APPEND tab_names "${stop}")
endforeach()

# --- The widgets, each with its own properties -------------------------------
if(NOT ui MATCHES "<class>([A-Za-z_][A-Za-z0-9_]*)</class>")
  ui_fail("no form class")
endif()
set(form_class "${CMAKE_MATCH_1}")

string(REPLACE "<widget " ";<widget " chunks "${ui}")
list(POP_FRONT chunks)  # what comes before the first widget
set(form_seen FALSE)
set(rows "")
set(indices "")
set(index 0)
foreach(chunk IN LISTS chunks)
  # A widget's own properties end where its first child or its end tag starts.
  string(FIND "${chunk}" "</widget>" end)
  if(end GREATER -1)
    string(SUBSTRING "${chunk}" 0 ${end} chunk)
  endif()
  if(NOT chunk MATCHES "^<widget class=\"([^\"]+)\" name=\"([^\"]+)\">")
    ui_fail("a widget without class or name")
  endif()
  set(class "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  property_rect("${chunk}" rect)

  if(NOT form_seen)
    set(form_seen TRUE)
    set(form_name "${name}")
    property_value("${chunk}" windowTitle string caption)
    property_value("${chunk}" left number form_left)
    property_value("${chunk}" top number form_top)
    property_value("${chunk}" fontHeight number font_height)
    if(chunk MATCHES "<property name=\"font\"><font><family>([^<]+)</family>")
      set(font_face "${CMAKE_MATCH_1}")
    else()
      ui_fail("the form has no font family")
    endif()
    foreach(v caption form_left form_top font_height rect)
      if("${${v}}" STREQUAL "")
        ui_fail("the form has no ${v}")
      endif()
    endforeach()
    if(NOT rect MATCHES "^0, 0, ([0-9]+), ([0-9]+)$")
      ui_fail("the form's geometry is not at 0, 0")
    endif()
    set(form_width "${CMAKE_MATCH_1}")
    set(form_height "${CMAKE_MATCH_2}")
    continue()
  endif()

  # The canvas is how the Qt window scrolls; it is no control of the form.
  if(class STREQUAL "QWidget")
    continue()
  endif()

  if(rect STREQUAL "")
    ui_fail("${name} has no geometry")
  endif()
  property_value("${chunk}" text string text)
  if(class STREQUAL "QLabel" AND chunk MATCHES "<property name=\"pixmap\">")
    set(kind kImage)
  elseif(class STREQUAL "QLabel")
    set(kind kLabel)
  elseif(class STREQUAL "platform::TEdit")
    set(kind kEdit)
  elseif(class STREQUAL "platform::TButton")
    set(kind kButton)
  else()
    ui_fail("${name}: no Windows control for class ${class}")
  endif()

  # A label of its own colour carries it as its Window role; the others show
  # the form's colour.
  set(colour "kParentColour")
  if(chunk MATCHES "<colorrole role=\"Window\"><brush[^>]*><color[^>]*><red>([0-9]+)</red><green>([0-9]+)</green><blue>([0-9]+)</blue>")
    set(colour "Colour{false, ${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}}")
  endif()

  list(FIND tab_names "${name}" tab)
  if(tab EQUAL -1)
    set(tab "kNoTabStop")
  endif()
  wide_literal("${name}" wname)
  wide_literal("${text}" wtext)
  string(APPEND rows "    {${wname}, ControlKind::${kind}, {${rect}}, ${wtext}, ${tab}, ${colour}},\n")
  string(APPEND indices "inline constexpr std::size_t ${name} = ${index};\n")
  math(EXPR index "${index} + 1")
endforeach()

list(LENGTH tab_names tab_count)
foreach(stop IN LISTS tab_names)
  if(NOT indices MATCHES "std::size_t ${stop} = ")
    ui_fail("the tab stop ${stop} is no control")
  endif()
endforeach()

wide_literal("${form_class}" wclass)
wide_literal("${form_name}" wform)
wide_literal("${caption}" wcaption)
wide_literal("${font_face}" wface)
file(RELATIVE_PATH ui_name "${CMAKE_CURRENT_LIST_DIR}/.." "${UI}")

set(table "\
// Generated at build time from ${ui_name} by form/form_from_ui.cmake.
// Change the form description, not this file.
#pragma once

#include <cstddef>

#include \"platform/win32/form_description.h\"

namespace platform::win32::generated {

inline constexpr ControlDescription kControls[] = {
${rows}};

inline constexpr FormDescription kForm{
    ${wclass}, ${wform}, ${wcaption},
    ${form_left}, ${form_top}, ${form_width}, ${form_height},
    ${wface}, ${font_height},
    kControls, ${tab_count}};

// Each control's place in kControls, by its name.
namespace index {
${indices}}  // namespace index

}  // namespace platform::win32::generated
")
string(REPLACE "<semicolon/>" ";" table "${table}")

# Rewritten only when it changes, so that its users are not rebuilt for nothing.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL table)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${table}")
