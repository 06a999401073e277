# The main form: the class, its form description and its resources (the
# picture and the icon "MAINICON"), as a library that the program and the
# window tests link.
find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets)

add_library(diedre_form STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/diedre.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/diedre.h
  ${CMAKE_CURRENT_SOURCE_DIR}/diedre.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/diedre.qrc)
set_target_properties(diedre_form PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
target_link_libraries(diedre_form PUBLIC diedre_core diedre_platform Qt6::Widgets)
# ui_diedre.h, generated from the form description, is part of the class's header.
target_include_directories(diedre_form PUBLIC ${PROJECT_SOURCE_DIR}
  ${CMAKE_CURRENT_BINARY_DIR}/diedre_form_autogen/include)
diedre_target_options(diedre_form)
