/*
 * Gives the number 40001 a name for the book's tests.
 */
#pragma once

#define IDS_TEST_DOCUMENT_PATH 40001
