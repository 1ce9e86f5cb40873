#!/usr/bin/env python3
"""Writes services/unity-groups.cmake: the services' sources in groups of up to eight that compile as one
file each, so the JSON, SQLite and standard templates they share are compiled once a group, not once a file.

Two files go into one group only when they declare no file-local name in common (functions, constants,
types, aliases at the start of a line), since a group shares one translation unit. Files not listed compile
on their own, so a new file never breaks the build; run this again to group it:
    python3 services/tools/unity_groups.py > services/unity-groups.cmake
"""
import glob
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, '..', 'src')
GROUP_SIZE = 8
# Asio's and Beast's coroutine files are the heaviest alone; main.cpp belongs to the program.
ALONE = {'main.cpp', 'net/boost_sources.cpp', 'net/http_session.cpp', 'net/websocket_session.cpp'}
KEYWORDS = {'if', 'for', 'while', 'switch', 'return', 'sizeof', 'catch'}
DECLARATIONS = [
    re.compile(r'^(?:static |inline |constexpr |const |\[\[\w+\]\] )*(?:[\w:<>,*&]+\s+)+[*&]?(\w+)\s*\('),
    re.compile(r'^(?:inline )?(?:constexpr|const|static)\b.*?\b(\w+)\s*(?:=|\{|\[)'),
    re.compile(r'^(?:struct|class|enum class|enum|union)\s+(\w+)'),
    re.compile(r'^using\s+(\w+)\s*='),
    re.compile(r'^using\s+[\w:]+::(\w+)\s*;'),
    re.compile(r'^template\s*<.*>\s*(?:[\w:<>,*&]+\s+)+(\w+)\s*\('),
    re.compile(r'^#define\s+(\w+)'),
]


def local_names(path):
    names = set()
    with open(path, encoding='utf-8') as source:
        for line in source:
            if line.startswith('using namespace'):
                return None  # brings in names no scan can list: keep the file alone
            for pattern in DECLARATIONS:
                match = pattern.match(line)
                if match and match.group(1) not in KEYWORDS:
                    names.add(match.group(1))
    return names


def main():
    files = []
    for path in sorted(glob.glob(os.path.join(SOURCES, '**', '*.cpp'), recursive=True)):
        relative = os.path.relpath(path, SOURCES)
        names = local_names(path)
        if relative not in ALONE and names is not None:
            files.append((os.path.getsize(path), relative, names))
    groups = []
    for size, relative, names in sorted(files, key=lambda f: (-f[0], f[1])):
        for group in groups:
            if len(group['files']) < GROUP_SIZE and not group['names'] & names:
                group['files'].append(relative)
                group['names'] |= names
                break
        else:
            groups.append({'files': [relative], 'names': set(names)})
    print('# Written by services/tools/unity_groups.py; see there.')
    print('set(KELVORA_SERVICES_UNITY_GROUPS')
    for group in groups:
        print(f'  "{",".join(sorted(group["files"]))}"')
    print(')')


main()
